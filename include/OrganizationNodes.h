// The five rows of the organisation tree (groups, regions, devices, channels, e-maps) as plain copyable
// values. The store OrganizationManager owns the originals; everyone else holds copies, so any thread may
// use a copy it holds without a lock.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace KelvoLogic {

// The virtual root of the group, region and e-map trees, and the value for no parent or no node.
constexpr int64_t ROOT_NODE_ID = -1;
// The default group and the default region.
constexpr int64_t DEFAULT_NODE_ID = 1;
// The `connect` value of a device reached through a P2P tunnel.
constexpr int32_t PROTOCOL_P2P = 19;

struct GroupNode {
    int64_t idUnique = 0;
    int64_t idGroup = 0;
    std::string name;
    std::set<int64_t> childGroupIds;
    std::set<int64_t> deviceIds;
    std::set<int64_t> emapIds;
};

struct RegionNode {
    int64_t idUnique = 0;
    int64_t idRegion = 0;
    std::string name;
    std::set<int64_t> childRegionIds;
    std::set<int64_t> channelIds;
    std::set<int64_t> emapIds;
};

struct DeviceNode {
    int64_t idUnique = 0;
    int64_t idGroup = 0;
    std::string name;
    std::string domain;
    int32_t port = 0;
    std::string username;
    std::string password;
    int32_t protocol = 0;
    int32_t connect = 0;
    int32_t iP2PWay = 0;
    std::set<int64_t> channelIds;
};

struct ChannelNode {
    int64_t idUnique = 0;
    int64_t idDevice = 0;
    int64_t idRegion = 0;
    std::string name;
    int32_t no = 0;
    int32_t type = 0;
};

struct EmapNode {
    int64_t idUnique = 0;
    int64_t idEmap = 0;
    int64_t idGroup = 0;
    int64_t idRegion = 0;
    std::string name;
    std::string hyperlink;
    std::string image;
    std::set<int64_t> childEmapIds;
};

}  // namespace KelvoLogic

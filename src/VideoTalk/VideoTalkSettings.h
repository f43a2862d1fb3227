// The intercom settings store: a heap singleton built when the library is loaded, right after the
// facade. Its settings file comes with the intercom module's own work.
#pragma once

namespace KelvoLogic {

class VideoTalkSettings {
public:
    static VideoTalkSettings* Instance();
    static void DestroyInstance();

private:
    VideoTalkSettings() = default;
};

}  // namespace KelvoLogic

/*
 * Gives each channel kind its Clone: the copy is made as the concrete class, so the kind's own
 * fields come along with the shared ones.
 */
#include "Channels.h"

#include "CopyOrNull.h"

namespace KelvoLogic {

IChannel* ChannelUnknown::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelVideoIn::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelVideoOut::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelAlarmIn::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelAlarmOut::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelVth::Clone() const { return NewCopyOrNull(*this); }
IChannel* ChannelDoor::Clone() const { return NewCopyOrNull(*this); }

}  // namespace KelvoLogic

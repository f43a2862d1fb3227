// The base library's umbrella header. Its XML model is pugixml, reached as ozl::pugi.
#pragma once

#include <pugixml.hpp>

#include "ozl/DBase64.h"
#include "ozl/DBaseLib.h"
#include "ozl/DCharsetConv.h"
#include "ozl/DHttp.h"
#include "ozl/DMsgBus.h"
#include "ozl/DMutex.h"
#include "ozl/DNetEngine.h"
#include "ozl/DPrintLog.h"
#include "ozl/DRef.h"
#include "ozl/DStr.h"
#include "ozl/DThread.h"
#include "ozl/DTime.h"
#include "ozl/DTimer.h"

namespace ozl {
namespace pugi = ::pugi;
}

/*
 * Keeps the known video walls in memory and reads and writes them as XML. Single walls are looked
 * up by device id and layout id together, multiple walls by an id drawn from a counter. LoadXml
 * replaces both lists, the add, delete, modify and enable methods change them in memory, and a
 * change reaches the file when SaveXml is called. Access to the lists is guarded by one mutex, and
 * the getters hand out copies, so a caller can work on its result after the lock is gone. Walls
 * whose names cannot be stored are turned away before they enter a list through the add, set and
 * modify methods.
 */
#include "VideoWallManager.h"

#include <algorithm>
#include <cstring>

#include "VideoWallXml.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

using namespace VideoWallXml;

// Appends one wall per child element to vecWalls without clearing it. Comments and text nodes are
// skipped by the type test at each level; element names are not looked at, so the nesting depth
// alone tells layout, screen and output apart.
void ReadSingle(const pugi::xml_node& single, std::vector<SingleWall>& vecWalls) {
    for (pugi::xml_node xmlLayout : single.children()) {
        if (xmlLayout.type() != pugi::node_element) continue;
        SingleWall stWall;
        stWall.idDevice = Int64(xmlLayout, "idDevice");
        // SaveXml writes only walls with this flag, so a wall read from the file must carry it to
        // survive the next save.
        stWall.bLocal = true;
        // A reference into stWall, so filling layout fills the wall. It must not be used after the
        // wall is moved into the list below.
        WallLayout& layout = stWall.layout;
        layout.idLayout = Int(xmlLayout, "idLayout");
        layout.enable = Bool(xmlLayout, "enable");
        layout.name = Text(xmlLayout, "name");
        layout.row = Int(xmlLayout, "row");
        layout.col = Int(xmlLayout, "col");
        for (pugi::xml_node xmlScreen : xmlLayout.children()) {
            if (xmlScreen.type() != pugi::node_element) continue;
            WallScreen screen;
            screen.idComposite = Text(xmlScreen, "idComposite");
            screen.name = Text(xmlScreen, "name");
            screen.row = Int(xmlScreen, "row");
            screen.col = Int(xmlScreen, "col");
            screen.left = Int(xmlScreen, "left");
            screen.top = Int(xmlScreen, "top");
            screen.right = Int(xmlScreen, "right");
            screen.bottom = Int(xmlScreen, "bottom");
            for (pugi::xml_node xmlOutput : xmlScreen.children()) {
                if (xmlOutput.type() != pugi::node_element) continue;
                screen.outputs.push_back({Text(xmlOutput, "name"), Int(xmlOutput, "no")});
            }
            layout.screens.push_back(std::move(screen));
        }
        vecWalls.push_back(std::move(stWall));
    }
}

// Appends the multiple walls. Their layouts name a device and a layout id plus a rectangle; they
// hold no copy of the single wall, and no check is made that such a wall exists.
void ReadMultiple(const pugi::xml_node& multiple, std::vector<MultipleWall>& vecWalls) {
    for (pugi::xml_node xmlWall : multiple.children()) {
        if (xmlWall.type() != pugi::node_element) continue;
        MultipleWall stWall;
        stWall.id = Int64(xmlWall, "id");
        stWall.enable = Bool(xmlWall, "enable");
        stWall.name = Text(xmlWall, "name");
        stWall.row = Int(xmlWall, "row");
        stWall.col = Int(xmlWall, "col");
        for (pugi::xml_node xmlLayout : xmlWall.children()) {
            if (xmlLayout.type() != pugi::node_element) continue;
            MultipleWallLayout entry;
            entry.idDevice = Int64(xmlLayout, "idDevice");
            entry.idLayout = Int(xmlLayout, "idLayout");
            entry.left = Int(xmlLayout, "left");
            entry.top = Int(xmlLayout, "top");
            entry.right = Int(xmlLayout, "right");
            entry.bottom = Int(xmlLayout, "bottom");
            stWall.layouts.push_back(entry);
        }
        vecWalls.push_back(std::move(stWall));
    }
}

// Counterpart of ReadSingle: the value names must be the same in both, or a value is lost on the
// next load. bLocal is not written, because ReadSingle sets it itself.
void WriteSingle(pugi::xml_node& single, const SingleWall& stWall) {
    pugi::xml_node xmlLayout = single.append_child("Layout");
    const WallLayout& layout = stWall.layout;
    SetInt64(xmlLayout, "idDevice", stWall.idDevice);
    SetInt(xmlLayout, "idLayout", layout.idLayout);
    SetBool(xmlLayout, "enable", layout.enable);
    SetText(xmlLayout, "name", layout.name);
    SetInt(xmlLayout, "row", layout.row);
    SetInt(xmlLayout, "col", layout.col);
    for (const WallScreen& screen : layout.screens) {
        pugi::xml_node xmlScreen = xmlLayout.append_child("Screen");
        SetText(xmlScreen, "idComposite", screen.idComposite);
        SetText(xmlScreen, "name", screen.name);
        SetInt(xmlScreen, "row", screen.row);
        SetInt(xmlScreen, "col", screen.col);
        SetInt(xmlScreen, "left", screen.left);
        SetInt(xmlScreen, "top", screen.top);
        SetInt(xmlScreen, "right", screen.right);
        SetInt(xmlScreen, "bottom", screen.bottom);
        for (const WallOutput& output : screen.outputs) {
            pugi::xml_node xmlOutput = xmlScreen.append_child("Output");
            SetText(xmlOutput, "name", output.name);
            SetInt(xmlOutput, "no", output.no);
        }
    }
}

// Counterpart of ReadMultiple. The id is written too, so a wall keeps it across a save and a load.
void WriteMultiple(pugi::xml_node& multiple, const MultipleWall& stWall) {
    pugi::xml_node xmlWall = multiple.append_child("Wall");
    SetInt64(xmlWall, "id", stWall.id);
    SetBool(xmlWall, "enable", stWall.enable);
    SetText(xmlWall, "name", stWall.name);
    SetInt(xmlWall, "row", stWall.row);
    SetInt(xmlWall, "col", stWall.col);
    for (const MultipleWallLayout& entry : stWall.layouts) {
        pugi::xml_node xmlLayout = xmlWall.append_child("Layout");
        SetInt64(xmlLayout, "idDevice", entry.idDevice);
        SetInt(xmlLayout, "idLayout", entry.idLayout);
        SetInt(xmlLayout, "left", entry.left);
        SetInt(xmlLayout, "top", entry.top);
        SetInt(xmlLayout, "right", entry.right);
        SetInt(xmlLayout, "bottom", entry.bottom);
    }
}

// Checks the four kinds of text that WriteSingle puts out: layout name, screen composite id,
// screen name and output name. A new text field written there needs a test here as well. One
// failure keeps the result false for the rest of the loops.
bool IsStorable(const SingleWall& stWall) {
    const WallLayout& layout = stWall.layout;
    bool bStorable = Storable(layout.name);
    for (const WallScreen& screen : layout.screens) {
        bStorable = bStorable && Storable(screen.idComposite) && Storable(screen.name);
        for (const WallOutput& output : screen.outputs) bStorable = bStorable && Storable(output.name);
    }
    return bStorable;
}

// The name is the one text of a multiple wall that WriteMultiple stores; its layouts contribute
// numbers.
bool IsStorable(const MultipleWall& stWall) { return Storable(stWall.name); }

// A wall with a NUL in a name is refused (logged): stored, it could only be saved cut.
template <class Wall>
bool Refused(const Wall& stWall) {
    // The overload of IsStorable follows from the wall type. A true result means refused, and the
    // callers then return -1 before changing a list.
    if (IsStorable(stWall)) return false;
    OZL_LOG(6, "a wall name holds a NUL character; the wall is refused");
    return true;
}

// Both ids are needed to find a wall, since two devices may use the same layout id: device 1 with
// layout 2 is not device 2 with layout 2.
bool SamePair(const SingleWall& stWall, int64_t idDevice, int32_t idLayout) {
    return stWall.idDevice == idDevice && stWall.layout.idLayout == idLayout;
}

// Removes every match and keeps the order of the rest. For A, B, C with B matching, remove_if
// moves C forward and returns the third position, and erase cuts the list there; without erase the
// size would stay 3. Elements move while pred runs, so pred must not refer to an element of the
// list.
template <class List, class Pred>
void EraseAll(List& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

}  // namespace

// The counter starts at 0, so the first multiple wall added to a new manager gets id 1. The mutex
// belongs to this object and is freed in the destructor.
VideoWallManager::VideoWallManager() : m_i64IdCount(0), m_pMutex(new ozl::DMutex) {}

// No lock is taken, because the mutex itself goes away here. No other thread may still be inside a
// method at this point.
VideoWallManager::~VideoWallManager() {
    delete m_pMutex;
    m_pMutex = nullptr;
}

int VideoWallManager::Init() { return 0; }

// Empties both lists but leaves the id counter alone, so multiple walls added afterwards continue
// the numbering.
int VideoWallManager::UnInit() {
    ozl::DMutexGuard guard(m_pMutex);
    m_vecSingle.clear();
    m_vecMultiple.clear();
    return 0;
}

// The old walls are dropped before the file is read, so a failed load leaves both lists empty. A
// result of 0 or less from Load is passed back as it is, and a completed load returns 0.
int VideoWallManager::LoadXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex);
    m_vecSingle.clear();
    m_vecMultiple.clear();
    pugi::xml_document doc;
    // The nodes read below are handles into doc, so doc has to live until reading is finished.
    // m_foreign is handed over here and consulted again by SaveXml before it writes.
    const LoadedFile file = Load(pszPath, doc, m_foreign);
    // The lines are logged before the result is tested, so a failed load is logged too. The fixed
    // "%s" keeps a percent sign in the text from being taken as a format.
    for (const auto& line : file.vecLog) OZL_LOG(line.first, "%s", line.second.c_str());
    if (file.iResult <= 0) return file.iResult;
    const pugi::xml_node root = file.root;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        // Sections are told apart by exact, case-sensitive name and may come in either order;
        // other elements are skipped.
        if (std::strcmp(child.name(), "Single") == 0) {
            ReadSingle(child, m_vecSingle);
        } else if (std::strcmp(child.name(), "Multiple") == 0) {
            m_i64IdCount = Int64(child, "idCount");
            ReadMultiple(child, m_vecMultiple);
        }
    }
    // A file without the counter (or with one too low) must not make the next wall take a loaded id.
    for (const MultipleWall& stWall : m_vecMultiple) m_i64IdCount = std::max(m_i64IdCount, stWall.id);
    return 0;
}

// Holds the lock throughout, so the file shows one consistent state of both lists. Returns -1 when
// a name cannot be stored or a file step fails; the lists in memory are unchanged either way.
int VideoWallManager::SaveXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex);
    bool bStorable = std::all_of(m_vecSingle.begin(), m_vecSingle.end(),
                                 [](const SingleWall& stWall) { return IsStorable(stWall); }) &&
                     std::all_of(m_vecMultiple.begin(), m_vecMultiple.end(),
                                 [](const MultipleWall& stWall) { return IsStorable(stWall); });
    // KeepBeforeSave has to come before Save writes to the path. The || skips it when a name is
    // not storable, so in that case neither call is made.
    if (!bStorable || m_foreign.KeepBeforeSave(pszPath) != 0) {
        // A null path is replaced for the log, because a null pointer must not be given to %s.
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    pugi::xml_document doc;
    pugi::xml_node root = NewDocument(doc);
    pugi::xml_node single = root.append_child("Single");
    for (const SingleWall& stWall : m_vecSingle) {
        // Walls without bLocal stay in memory but are left out of the file, so the next LoadXml
        // drops them.
        if (stWall.bLocal) WriteSingle(single, stWall);
    }
    pugi::xml_node multiple = root.append_child("Multiple");
    // The counter is stored beside the walls so that ids of deleted walls are not given out again.
    // With walls 1 to 3 and wall 3 deleted, it is saved as 3 and the next wall after a reload gets
    // 4; taken from the remaining ids alone, it would be 3 again.
    SetInt64(multiple, "idCount", m_i64IdCount);
    for (const MultipleWall& stWall : m_vecMultiple) WriteMultiple(multiple, stWall);
    if (Save(doc, pszPath) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    return 0;
}

// Single walls of the device are erased, but a multiple wall keeps its entry with the device id
// set to -1. The entry's layout id and rectangle stay, so the arrangement of the wall is
// preserved, and SaveXml writes the -1 like any other id.
int VideoWallManager::RemoveDevice(int64_t idDevice) {
    ozl::DMutexGuard guard(m_pMutex);
    EraseAll(m_vecSingle, [&](const SingleWall& stWall) { return stWall.idDevice == idDevice; });
    for (MultipleWall& stWall : m_vecMultiple) {
        for (MultipleWallLayout& entry : stWall.layouts) {
            if (entry.idDevice == idDevice) entry.idDevice = -1;
        }
    }
    return 0;
}

// Appends to vecWalls without clearing it, so a vector used for two calls holds the walls twice.
int VideoWallManager::GetAllSingleWall(std::vector<SingleWall>& vecWalls) {
    ozl::DMutexGuard guard(m_pMutex);
    vecWalls.insert(vecWalls.end(), m_vecSingle.begin(), m_vecSingle.end());
    return 0;
}

int VideoWallManager::GetAllMultipleWall(std::vector<MultipleWall>& vecWalls) {
    ozl::DMutexGuard guard(m_pMutex);
    vecWalls.insert(vecWalls.end(), m_vecMultiple.begin(), m_vecMultiple.end());
    return 0;
}

// Appends the walls of one device. A device without walls leaves vecWalls as it was and still
// gives 0.
int VideoWallManager::GetDeviceWalls(int64_t idDevice, std::vector<SingleWall>& vecWalls) {
    ozl::DMutexGuard guard(m_pMutex);
    for (const SingleWall& stWall : m_vecSingle) {
        if (stWall.idDevice == idDevice) vecWalls.push_back(stWall);
    }
    return 0;
}

// Copies the first match out under the lock. With no match it returns -1 and leaves stWall
// untouched.
int VideoWallManager::GetSingleWall(int64_t idDevice, int32_t idLayout, SingleWall& stWall) {
    ozl::DMutexGuard guard(m_pMutex);
    for (const SingleWall& stStored : m_vecSingle) {
        if (!SamePair(stStored, idDevice, idLayout)) continue;
        stWall = stStored;
        return 0;
    }
    return -1;
}

// As in GetSingleWall, a miss is reported with -1 and the output is not written.
int VideoWallManager::GetMultipleWall(int64_t id, MultipleWall& stWall) {
    ozl::DMutexGuard guard(m_pMutex);
    for (const MultipleWall& stStored : m_vecMultiple) {
        if (stStored.id != id) continue;
        stWall = stStored;
        return 0;
    }
    return -1;
}

// Replaces the walls of one device as a whole; an empty vector removes them. The walls are stored
// with the idDevice they carry, so the caller fills it in beforehand.
int VideoWallManager::SetDeviceWalls(int64_t idDevice, const std::vector<SingleWall>& vecWalls) {
    // The whole input is tested before anything is erased, so one refused wall leaves the old set
    // in place. The loop reads just the argument and needs no lock.
    for (const SingleWall& stWall : vecWalls) {
        if (Refused(stWall)) return -1;
    }
    ozl::DMutexGuard guard(m_pMutex);
    EraseAll(m_vecSingle, [&](const SingleWall& stWall) { return stWall.idDevice == idDevice; });
    m_vecSingle.insert(m_vecSingle.end(), vecWalls.begin(), vecWalls.end());
    return 0;
}

// Adds a wall or replaces the one with the same device and layout id. A replaced wall moves to the
// end of the list.
int VideoWallManager::AddSingleWall(int64_t idDevice, const SingleWall& stWall) {
    ozl::DMutexGuard guard(m_pMutex);
    if (Refused(stWall)) return -1;
    SingleWall stCopy = stWall;  // the argument may be a wall of this very list
    // The layout id is taken from stCopy, not from stWall: if stWall lies in this list, its
    // content may shift while elements are being removed.
    EraseAll(m_vecSingle, [&](const SingleWall& stStored) {
        return SamePair(stStored, idDevice, stCopy.layout.idLayout);
    });
    m_vecSingle.push_back(std::move(stCopy));
    return 0;
}

// A pair that is not found also gives 0. Multiple walls that refer to this layout are not changed.
int VideoWallManager::DelSingleWall(int64_t idDevice, int32_t idLayout) {
    ozl::DMutexGuard guard(m_pMutex);
    EraseAll(m_vecSingle, [&](const SingleWall& stWall) { return SamePair(stWall, idDevice, idLayout); });
    return 0;
}

// Removes every wall of the device with this name, as names may repeat. The null test comes first
// because a std::string must not be compared with a null pointer.
int VideoWallManager::DelSingleWallByName(int64_t idDevice, const char* pszName) {
    if (pszName == nullptr) return 0;
    ozl::DMutexGuard guard(m_pMutex);
    EraseAll(m_vecSingle, [&](const SingleWall& stWall) {
        return stWall.idDevice == idDevice && stWall.layout.name == pszName;
    });
    return 0;
}

// Switches the first wall with this pair and stops. An unknown pair changes nothing and still
// returns 0, so the result does not tell whether a wall was found.
int VideoWallManager::EnableSingleWall(int64_t idDevice, int32_t idLayout, bool bEnable) {
    ozl::DMutexGuard guard(m_pMutex);
    for (SingleWall& stWall : m_vecSingle) {
        if (!SamePair(stWall, idDevice, idLayout)) continue;
        stWall.layout.enable = bEnable;
        break;
    }
    return 0;
}

// Where a device has several walls of one name, the first in list order is switched, whereas
// DelSingleWallByName removes them all.
int VideoWallManager::EnableSingleWallByName(int64_t idDevice, const char* pszName, bool bEnable) {
    if (pszName == nullptr) return 0;
    ozl::DMutexGuard guard(m_pMutex);
    for (SingleWall& stWall : m_vecSingle) {
        if (stWall.idDevice != idDevice || stWall.layout.name != pszName) continue;
        stWall.layout.enable = bEnable;
        break;
    }
    return 0;
}

// Returns the id of the new wall, or -1 if it is refused. The refusal comes before the counter is
// raised, so it uses up no id.
int64_t VideoWallManager::AddMultipleWall(const MultipleWall& stWall) {
    ozl::DMutexGuard guard(m_pMutex);
    if (Refused(stWall)) return -1;
    MultipleWall stCopy = stWall;
    // The id in the argument is overwritten. With the counter at 4, the wall gets 5 and 5 is
    // returned.
    stCopy.id = ++m_i64IdCount;
    m_vecMultiple.push_back(std::move(stCopy));
    return m_i64IdCount;
}

// Removes the first wall with this id, or nothing if there is none. The counter is not lowered, so
// the id is not handed out again.
int VideoWallManager::DelMultipleWall(int64_t id) {
    ozl::DMutexGuard guard(m_pMutex);
    auto it = std::find_if(m_vecMultiple.begin(), m_vecMultiple.end(),
                           [&](const MultipleWall& stWall) { return stWall.id == id; });
    if (it != m_vecMultiple.end()) m_vecMultiple.erase(it);
    return 0;
}

// Replaces the wall that has the same id and puts the new one at the end of the list. If no wall
// has the id, the given one is added with it.
int VideoWallManager::ModifyMultipleWall(const MultipleWall& stWall) {
    ozl::DMutexGuard guard(m_pMutex);
    if (Refused(stWall)) return -1;
    // The copy is made before the erase, since stWall may refer to the stored wall that is about
    // to be removed.
    MultipleWall stCopy = stWall;
    auto it = std::find_if(m_vecMultiple.begin(), m_vecMultiple.end(),
                           [&](const MultipleWall& stStored) { return stStored.id == stCopy.id; });
    if (it != m_vecMultiple.end()) m_vecMultiple.erase(it);
    m_vecMultiple.push_back(std::move(stCopy));
    return 0;
}

// Changes just the flag of the multiple wall; the single walls it refers to keep their own. An
// unknown id is ignored and gives 0.
int VideoWallManager::EnableMultipleWall(int64_t id, bool bEnable) {
    ozl::DMutexGuard guard(m_pMutex);
    for (MultipleWall& stWall : m_vecMultiple) {
        if (stWall.id != id) continue;
        stWall.enable = bEnable;
        break;
    }
    return 0;
}

}  // namespace KelvoLogic

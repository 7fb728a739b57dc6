// Command ids, their routing and update-UI.
//
// A command is a number (a menu item, a tool button, an accelerator, or a
// command posted from another thread) with optional data.  Objects that can
// handle commands derive from CommandTarget and fill a handler table in
// their constructors (MapCommand, MapUpdateUI); a table entry registered
// later wins over an earlier one for the same id, so a derived class
// overrides what its base mapped.
//
// Routing: a command enters at the main frame and goes, until a handler
// takes it, to the active view, the view's document, the view's frame, the
// main frame and the application (OnCmdMsg of each class passes it on).
// Update-UI asks the same chain for the state (enabled, check, radio, text)
// of a menu item, tool button or status pane; an element whose id no one
// handles at all is disabled.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using CommandId = unsigned;

// Command ids of the framework, with the values menus and tool bars of the
// program already use.
inline constexpr CommandId ID_SEPARATOR = 0;
inline constexpr CommandId ID_FILE_NEW = 0xE100;
inline constexpr CommandId ID_FILE_OPEN = 0xE101;
inline constexpr CommandId ID_FILE_CLOSE = 0xE102;
inline constexpr CommandId ID_FILE_SAVE = 0xE103;
inline constexpr CommandId ID_FILE_SAVE_AS = 0xE104;
inline constexpr CommandId ID_FILE_PAGE_SETUP = 0xE105;
inline constexpr CommandId ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr CommandId ID_FILE_PRINT = 0xE107;
inline constexpr CommandId ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr CommandId ID_FILE_PRINT_PREVIEW = 0xE109;
inline constexpr CommandId ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr CommandId ID_FILE_MRU_LAST = 0xE11F;  // sixteen entries at most
inline constexpr CommandId ID_EDIT_CLEAR = 0xE120;
inline constexpr CommandId ID_EDIT_COPY = 0xE122;
inline constexpr CommandId ID_EDIT_CUT = 0xE123;
inline constexpr CommandId ID_EDIT_PASTE = 0xE125;
inline constexpr CommandId ID_EDIT_UNDO = 0xE12B;
inline constexpr CommandId ID_EDIT_REDO = 0xE12C;
inline constexpr CommandId ID_WINDOW_NEW = 0xE130;
inline constexpr CommandId ID_WINDOW_ARRANGE = 0xE131;
inline constexpr CommandId ID_WINDOW_CASCADE = 0xE132;
inline constexpr CommandId ID_WINDOW_TILE_HORZ = 0xE133;
inline constexpr CommandId ID_WINDOW_TILE_VERT = 0xE134;
// The window menu lists the open child frames as these commands, the
// first child as ID_WINDOW_FIRST_CHILD (nine at most).
inline constexpr CommandId ID_WINDOW_FIRST_CHILD = 0xFF00;
inline constexpr CommandId ID_WINDOW_LAST_CHILD = 0xFF08;
inline constexpr CommandId ID_APP_ABOUT = 0xE140;
inline constexpr CommandId ID_APP_EXIT = 0xE141;
inline constexpr CommandId ID_HELP = 0xE146;
inline constexpr CommandId ID_VIEW_TOOLBAR = 0xE800;
inline constexpr CommandId ID_VIEW_STATUS_BAR = 0xE801;
inline constexpr CommandId ID_INDICATOR_CAPS = 0xE707;
inline constexpr CommandId ID_INDICATOR_NUM = 0xE708;
inline constexpr CommandId ID_INDICATOR_SCRL = 0xE709;

// Where a command came from.  Handlers rarely care; a posted command carries
// data that its sender handed over with it.
enum class CommandSource { Code, Menu, Accelerator, ToolBar, Control, Posted };

struct Command {
    CommandId id = 0;
    std::any data;  // empty unless the sender attached something
    CommandSource source = CommandSource::Code;
};

// The element whose state an update-UI handler sets.
enum class UiElementKind { Probe, MenuItem, ToolButton, StatusPane, Control };

// One update-UI request.  It starts with the element's present text and
// "enabled"; handlers change what they mean to change.  The caller then
// applies the result to the element (only the parts a handler touched, for
// check and text).
class CmdUI {
public:
    explicit CmdUI(CommandId id, UiElementKind kind = UiElementKind::Probe, std::string text = {});

    CommandId Id() const { return id_; }
    UiElementKind Kind() const { return kind_; }

    void Enable(bool on = true) { enabled_ = on; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1);
    // A radio mark replaces the check mark.
    void SetRadio(bool on = true);
    void SetText(std::string_view text);
    // Lets the next target in the chain see the request too.
    void ContinueRouting() { continueRouting_ = true; }

    bool Enabled() const { return enabled_; }
    int Check() const { return check_; }
    bool Radio() const { return radio_; }
    bool CheckSet() const { return checkSet_; }
    const std::string& Text() const { return text_; }
    bool TextSet() const { return textSet_; }

    // Position of the element in its container (menu position, button
    // index, pane index), -1 when it has none.
    int index = -1;

private:
    friend class CommandTarget;
    CommandId id_;
    UiElementKind kind_;
    std::string text_;
    bool enabled_ = true;
    int check_ = 0;
    bool radio_ = false;
    bool checkSet_ = false;
    bool textSet_ = false;
    bool continueRouting_ = false;
};

// One message travelling along the routing chain.
enum class CmdMsgKind {
    Execute,  // run the handler
    Update,   // fill `ui`
    Probe,    // only ask whether a command handler exists
};

struct CmdMsg {
    CmdMsgKind kind = CmdMsgKind::Execute;
    CommandId id = 0;
    const Command* command = nullptr;  // Execute
    CmdUI* ui = nullptr;               // Update
};

class CommandTarget {
public:
    using Handler = std::function<void(const Command&)>;
    using UpdateHandler = std::function<void(CmdUI&)>;

    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget() = default;

    // Handles the message here or passes it on; true when someone took it.
    // Classes that pass commands on override this and call HandleOwn for
    // their own table at the place of the chain they choose.
    virtual bool OnCmdMsg(CmdMsg& msg) { return HandleOwn(msg); }

    // Only this object's table.
    bool HandleOwn(CmdMsg& msg);
    bool HasCommandHandler(CommandId id) const;

protected:
    void MapCommand(CommandId id, std::function<void()> handler);
    void MapCommand(CommandId id, Handler handler);
    void MapCommandRange(CommandId first, CommandId last, Handler handler);
    void MapUpdateUI(CommandId id, UpdateHandler handler);
    void MapUpdateUIRange(CommandId first, CommandId last, UpdateHandler handler);

private:
    struct Entry {
        CommandId first;
        CommandId last;
        Handler command;
        UpdateHandler update;
    };
    const Entry* Find(CommandId id, bool update) const;
    std::vector<Entry> entries_;
};

// Runs a command through the chain that starts at `entry`.  A command whose
// update-UI handler disables it is not run (as a disabled menu item could
// not be chosen).  Returns true when a handler ran.
bool ExecuteCommand(CommandTarget& entry, const Command& command);
bool ExecuteCommand(CommandTarget& entry, CommandId id);

// Asks the chain that starts at `entry` for the state of one element.
// Without an update handler the element is enabled exactly when some target
// of the chain has a command handler for it (when disableIfNoHandler).
void UpdateCommandUI(CommandTarget& entry, CmdUI& ui, bool disableIfNoHandler = true);

}  // namespace platform

// Menus: a tree of items (command, text with '&' and '\t' key text, state)
// that frames show.  Positions and flags follow the usual menu calls, so
// code written against them works unchanged: MF_BYPOSITION addresses an
// item by position in this menu, MF_BYCOMMAND by command id anywhere below.
// Update-UI runs for the items of a popup when it opens.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/geometry.h"

namespace platform {

inline constexpr unsigned MF_BYCOMMAND = 0x0000;
inline constexpr unsigned MF_BYPOSITION = 0x0400;
inline constexpr unsigned MF_STRING = 0x0000;
inline constexpr unsigned MF_ENABLED = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;
inline constexpr unsigned MF_DISABLED = 0x0002;
inline constexpr unsigned MF_UNCHECKED = 0x0000;
inline constexpr unsigned MF_CHECKED = 0x0008;
inline constexpr unsigned MF_POPUP = 0x0010;
inline constexpr unsigned MFT_RADIOCHECK = 0x0200;
inline constexpr unsigned MF_SEPARATOR = 0x0800;
// Marks the placeholder of a maximised child window's system menu at the
// left end of the menu bar; toolkits do not show it.
inline constexpr unsigned MF_SYSMENU = 0x2000;
inline constexpr unsigned kMenuNotFound = 0xFFFFFFFFu;

class Menu {
public:
    struct Item {
        CommandId id = 0;
        std::string text;
        unsigned state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MFT_RADIOCHECK, MF_SYSMENU
        bool separator = false;
        std::unique_ptr<Menu> popup;
    };

    Menu() = default;
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    Menu(Menu&&) = default;
    Menu& operator=(Menu&&) = default;

    // Building.
    Menu& Add(CommandId id, std::string_view text);
    Menu& AddSeparator();
    // Adds a popup and returns it for filling.
    Menu& AddPopup(std::string_view text);

    int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
    // The command of the item at pos; kMenuNotFound for a popup or a
    // position out of range, 0 for a separator.
    CommandId GetMenuItemID(int pos) const;
    std::string GetMenuString(unsigned idOrPos, unsigned flags) const;
    Menu* GetSubMenu(int pos) const;
    // The item's state flags (MF_POPUP added for popups); kMenuNotFound
    // when there is no such item.
    unsigned GetMenuState(unsigned idOrPos, unsigned flags) const;

    bool AppendMenu(unsigned flags, CommandId id = 0, std::string_view text = {});
    // Before the item at idOrPos (MF_BYPOSITION, kMenuNotFound or past the
    // end appends) or before the item with that command.
    bool InsertMenu(unsigned idOrPos, unsigned flags, CommandId id = 0, std::string_view text = {});
    // Replaces id, text and state; a popup item keeps its popup.
    bool ModifyMenu(unsigned idOrPos, unsigned flags, CommandId id, std::string_view text);
    bool SetMenuItemText(unsigned idOrPos, unsigned flags, std::string_view text);
    bool RemoveMenu(unsigned idOrPos, unsigned flags);
    bool DeleteMenu(unsigned idOrPos, unsigned flags) { return RemoveMenu(idOrPos, flags); }
    // Return the previous state bits, or kMenuNotFound.
    unsigned EnableMenuItem(unsigned idOrPos, unsigned flags);
    unsigned CheckMenuItem(unsigned idOrPos, unsigned flags);
    // Marks `check` with a radio mark and clears the marks of the other
    // items in [first, last].
    bool CheckMenuRadioItem(unsigned first, unsigned last, unsigned check, unsigned flags);

    const Item* ItemAt(int pos) const;
    Item* FindItem(CommandId id);
    const Item* FindItem(CommandId id) const;

    // Update-UI for this menu's own items (not those of its popups).
    void UpdateCommandUI(CommandTarget& entry);

private:
    // The menu holding the item and its position, for either addressing.
    std::pair<Menu*, int> Locate(unsigned idOrPos, unsigned flags);
    std::pair<const Menu*, int> Locate(unsigned idOrPos, unsigned flags) const;

    std::vector<Item> items_;
};

class Window;

// Shows `menu` as a context menu of `owner` at a screen point, after
// update-UI of its items along the owner's route; the chosen command runs
// through the same route.  Returns the chosen command, 0 for none.
unsigned TrackPopupMenu(Menu& menu, Point screen, Window& owner);

// Menus of the program's resources, by id; LoadMenuResource gives each
// caller its own copy (null when there is none).
void RegisterMenuResource(int id, Menu menu);
std::shared_ptr<Menu> LoadMenuResource(int id);

}  // namespace platform

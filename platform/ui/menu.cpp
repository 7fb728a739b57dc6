/*
 * Keeps menus as trees in which each popup is owned by its item, and looks up, edits and shows
 * them. Lookups by command go through Locate, which returns the menu directly holding the item and
 * the index there, so an edit started on the menu bar may change a nested popup. TrackPopupMenu
 * updates the items through the owner's route, lets the backend choose, and sends the chosen
 * command along that same route. Menus registered by id are kept as masters and handed out as deep
 * copies.
 */
#include "platform/ui/menu.h"

#include <map>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace platform {
namespace {

// The map is built on first use, so a menu can be registered during static initialisation of
// another source file.
std::map<int, Menu>& MenuResources() {
    static std::map<int, Menu> menus;
    return menus;
}

// The flags an item stores as state. Addressing flags, MF_POPUP and MF_SEPARATOR are filtered out,
// because the item keeps the last two as its popup pointer and its separator member; GetMenuState
// adds them back.
constexpr unsigned kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MFT_RADIOCHECK | MF_SYSMENU;

}  // namespace

Menu::Menu(const Menu& other) {
    *this = other;
}

Menu& Menu::operator=(const Menu& other) {
    if (this == &other) return *this;
    // The copy is completed before items_ is replaced, so a menu can be assigned from one of its
    // own popups, which is destroyed only by that replacement.
    std::vector<Item> copy;
    copy.reserve(other.items_.size());
    for (const Item& item : other.items_) {
        Item c;
        c.id = item.id;
        c.text = item.text;
        c.state = item.state;
        c.separator = item.separator;
        // Copy-constructing the popup comes back to this operator, so the whole tree below is
        // duplicated and no popup is shared.
        if (item.popup) c.popup = std::make_unique<Menu>(*item.popup);
        copy.push_back(std::move(c));
    }
    items_ = std::move(copy);
    return *this;
}

Menu& Menu::Add(CommandId id, std::string_view text) {
    AppendMenu(MF_STRING, id, text);
    return *this;
}

Menu& Menu::AddSeparator() {
    AppendMenu(MF_SEPARATOR);
    return *this;
}

Menu& Menu::AddPopup(std::string_view text) {
    Item item;
    item.text = std::string(text);
    item.popup = std::make_unique<Menu>();
    items_.push_back(std::move(item));
    // The popup lives on the heap, so the reference stays valid when items_ grows; it ends when
    // the item is removed or the menu is assigned anew.
    return *items_.back().popup;
}

std::pair<const Menu*, int> Menu::Locate(unsigned idOrPos, unsigned flags) const {
    if (flags & MF_BYPOSITION) {
        if (idOrPos >= items_.size()) return {nullptr, -1};
        return {this, static_cast<int>(idOrPos)};
    }
    // Depth-first in item order, and the first match wins, so with a duplicated command id only
    // the earliest item is reached. Popups and separators never match by command; they can be
    // addressed by position only.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (!item.popup && !item.separator && item.id == idOrPos)
            return {this, static_cast<int>(i)};
        if (item.popup) {
            const auto found = item.popup->Locate(idOrPos, flags);
            if (found.first) return found;
        }
    }
    return {nullptr, -1};
}

std::pair<Menu*, int> Menu::Locate(unsigned idOrPos, unsigned flags) {
    const auto found = std::as_const(*this).Locate(idOrPos, flags);
    // The cast is sound because this overload runs on a non-const menu, which owns the popups
    // below it.
    return {const_cast<Menu*>(found.first), found.second};
}

CommandId Menu::GetMenuItemID(int pos) const {
    const Item* item = ItemAt(pos);
    if (!item || item->popup) return kMenuNotFound;
    return item->separator ? 0 : item->id;
}

std::string Menu::GetMenuString(unsigned idOrPos, unsigned flags) const {
    const auto [menu, pos] = Locate(idOrPos, flags);
    return menu ? menu->items_[pos].text : std::string();
}

Menu* Menu::GetSubMenu(int pos) const {
    const Item* item = ItemAt(pos);
    // The item keeps ownership; callers must not delete the result.
    return item ? item->popup.get() : nullptr;
}

unsigned Menu::GetMenuState(unsigned idOrPos, unsigned flags) const {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return kMenuNotFound;
    const Item& item = menu->items_[pos];
    return item.state | (item.popup ? MF_POPUP : 0u) | (item.separator ? MF_SEPARATOR : 0u);
}

bool Menu::AppendMenu(unsigned flags, CommandId id, std::string_view text) {
    // kMenuNotFound is the largest unsigned value, so InsertMenu clamps it to the end.
    // MF_BYPOSITION is forced here, since otherwise the value would be searched for as a command.
    return InsertMenu(kMenuNotFound, flags | MF_BYPOSITION, id, text);
}

bool Menu::InsertMenu(unsigned idOrPos, unsigned flags, CommandId id, std::string_view text) {
    Item item;
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.id = item.separator ? 0 : id;
    item.text = item.separator ? std::string() : std::string(text);
    item.state = flags & kStateBits;
    // The new popup is empty; it is filled afterwards through GetSubMenu.
    if (flags & MF_POPUP) item.popup = std::make_unique<Menu>();
    if (flags & MF_BYPOSITION) {
        const std::size_t pos = idOrPos >= items_.size() ? items_.size() : idOrPos;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
        return true;
    }
    // The new item goes into the menu where the command was found, which may be a nested popup.
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return false;
    menu->items_.insert(menu->items_.begin() + pos, std::move(item));
    return true;
}

bool Menu::ModifyMenu(unsigned idOrPos, unsigned flags, CommandId id, std::string_view text) {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return false;
    Item& item = menu->items_[pos];
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.id = item.separator ? 0 : id;
    item.text = item.separator ? std::string() : std::string(text);
    // The state is replaced as a whole: a call without MF_CHECKED or MF_GRAYED clears those marks.
    item.state = flags & kStateBits;
    // A separator cannot carry a popup, so the tree below is dropped. MF_POPUP has no effect in
    // this method.
    if (item.separator) item.popup.reset();
    return true;
}

bool Menu::SetMenuItemText(unsigned idOrPos, unsigned flags, std::string_view text) {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu || menu->items_[pos].separator) return false;
    menu->items_[pos].text = std::string(text);
    return true;
}

bool Menu::RemoveMenu(unsigned idOrPos, unsigned flags) {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return false;
    // Removing a popup item destroys its entire submenu, so pointers from GetSubMenu or FindItem
    // into it become invalid.
    menu->items_.erase(menu->items_.begin() + pos);
    return true;
}

unsigned Menu::EnableMenuItem(unsigned idOrPos, unsigned flags) {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return kMenuNotFound;
    Item& item = menu->items_[pos];
    const unsigned previous = item.state & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so passing it clears both bits and leaves the check marks alone: state
    // 0x0009 (checked and grayed) becomes 0x0008, and 0x0001 is returned.
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

unsigned Menu::CheckMenuItem(unsigned idOrPos, unsigned flags) {
    const auto [menu, pos] = Locate(idOrPos, flags);
    if (!menu) return kMenuNotFound;
    Item& item = menu->items_[pos];
    const unsigned previous = item.state & MF_CHECKED;
    item.state = (item.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

bool Menu::CheckMenuRadioItem(unsigned first, unsigned last, unsigned check, unsigned flags) {
    bool found = false;
    auto mark = [&](Item& item, bool on) {
        item.state &= ~(MF_CHECKED | MFT_RADIOCHECK);
        if (on) {
            item.state |= MF_CHECKED | MFT_RADIOCHECK;
            found = true;
        }
    };
    if (flags & MF_BYPOSITION) {
        // Positions past the end are ignored. With first 2, last 4 and check 3, items 2 and 4 lose
        // their marks and item 3 gets the radio mark.
        for (unsigned pos = first; pos <= last && pos < items_.size(); ++pos)
            mark(items_[pos], pos == check);
        return found;
    }
    // By command: the items of the menu that holds `check`.
    const auto [menu, at] = Locate(check, MF_BYCOMMAND);
    if (!menu) return false;
    (void)at;
    for (Item& item : menu->items_) {
        if (item.popup || item.separator || item.id < first || item.id > last) continue;
        mark(item, item.id == check);
    }
    // False here means `check` lies outside the range; the marks inside the range have been
    // cleared all the same.
    return found;
}

const Menu::Item* Menu::ItemAt(int pos) const {
    return pos >= 0 && pos < GetMenuItemCount() ? &items_[pos] : nullptr;
}

Menu::Item* Menu::FindItem(CommandId id) {
    const auto [menu, pos] = Locate(id, MF_BYCOMMAND);
    // The pointer refers into items_, so inserting or removing items in that menu invalidates it.
    return menu ? &menu->items_[pos] : nullptr;
}

const Menu::Item* Menu::FindItem(CommandId id) const {
    const auto [menu, pos] = Locate(id, MF_BYCOMMAND);
    return menu ? &menu->items_[pos] : nullptr;
}

void Menu::UpdateCommandUI(CommandTarget& entry) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].popup || items_[i].separator || items_[i].id == 0) continue;
        // The id is kept by value to recognise the item after the handler has run. The loop uses
        // an index for the same reason: iterators would not survive a change to items_.
        const CommandId id = items_[i].id;
        CmdUI ui(id, UiElementKind::MenuItem, items_[i].text);
        ui.index = static_cast<int>(i);
        // The qualification is needed, because the member of the same name hides the free
        // function.
        platform::UpdateCommandUI(entry, ui);
        // The handler may have changed this menu (inserted or removed items).
        if (i >= items_.size() || items_[i].id != id || items_[i].popup) continue;
        Item& item = items_[i];
        // A disabled command is always stored as MF_GRAYED; an earlier MF_DISABLED is cleared.
        // Check mark and text, in contrast, change only if the handler set them.
        item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (ui.Enabled() ? 0u : MF_GRAYED);
        if (ui.CheckSet()) {
            item.state &= ~(MF_CHECKED | MFT_RADIOCHECK);
            if (ui.Check() != 0) item.state |= MF_CHECKED | (ui.Radio() ? MFT_RADIOCHECK : 0u);
        }
        if (ui.TextSet()) item.text = ui.Text();
    }
}

namespace {

// A context menu's commands go where a command of the owner would go:
// along the owner's own chain first (a view and its document), then along
// its frame's route.
class OwnerRoute : public CommandTarget {
public:
    explicit OwnerRoute(Window& owner) : owner_(owner) {}
    bool OnCmdMsg(CmdMsg& msg) override {
        if (owner_.OnCmdMsg(msg)) return true;
        Frame* frame = dynamic_cast<Frame*>(&owner_);
        if (!frame) {
            if (auto* view = dynamic_cast<View*>(&owner_)) frame = view->GetParentFrame();
        }
        // With a frame, its route gives the final answer; the application is asked directly only
        // when the owner neither is a frame nor leads to one.
        if (frame) return frame->RouteCmdMsg(msg);
        auto* app = Application::Current();
        return app && app->OnCmdMsg(msg);
    }

private:
    Window& owner_;
};

}  // namespace

unsigned TrackPopupMenu(Menu& menu, Point screen, Window& owner) {
    auto* app = Application::Current();
    if (!app || SkipModalWhileUnattended("context menu")) return 0;
    OwnerRoute route(owner);
    menu.UpdateCommandUI(route);
    const unsigned chosen = app->Backend().TrackPopupMenu(menu, screen, owner);
    // The command runs after the backend has returned. The result is the chosen command, whether
    // or not a handler took it.
    if (chosen != 0) ExecuteCommand(route, Command{chosen, {}, CommandSource::Menu});
    return chosen;
}

void RegisterMenuResource(int id, Menu menu) {
    // Registering an id again replaces the earlier menu; copies already loaded are not affected.
    MenuResources()[id] = std::move(menu);
}

std::shared_ptr<Menu> LoadMenuResource(int id) {
    const auto it = MenuResources().find(id);
    if (it == MenuResources().end()) return nullptr;
    return std::make_shared<Menu>(it->second);
}

}  // namespace platform

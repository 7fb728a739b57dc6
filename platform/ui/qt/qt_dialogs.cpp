// Peers of dialogs built from control tables, their controls and property
// sheets.
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/form_view.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_owner_draw.h"
#include "platform/ui/qt/qt_peers.h"
#include "platform/ui/view.h"

namespace platform::qt {
namespace qtdialogs_detail {

// Static texts show '&' as the mnemonic mark: "&&" is a literal '&'.
QString WithoutMnemonic(const std::string& text) {
    // A single '&' is dropped and "&&" becomes one '&', with the extra step of `i` passing over
    // the second mark: "Save && &Close" reads "Save & Close". The bound test keeps the look-ahead
    // inside the string, so a lone '&' at the very end is dropped too.
    QString out;
    const QString in = ToQ(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// Compares addresses, so a dialog that merely has a form view as its parent is not taken for the
// view's own form. A null parent fails the cast and answers false.
bool IsFormOf(const Dialog& dialog, const Window* parent) {
    const auto* form = dynamic_cast<const FormView*>(parent);
    return form != nullptr && &form->GetForm() == &dialog;
}

// The top-level widget of a dialog: Enter, Escape and the close button go
// to the model as the old dialogs took them.
class DialogBox final : public QDialog {
public:
    // `alive_` watches the peer's context object and turns null when that is destroyed. The
    // handlers test it first, because `peer_` is a plain reference that cannot tell whether its
    // peer still exists.
    DialogBox(QtDialogPeer& peer, QWidget* parent)
        : QDialog(parent), peer_(peer), alive_(peer.Context()) {}
    // The base class is deliberately not called: QDialog::accept would hide the box and set a
    // result by itself. The model decides what Enter means, and the box is hidden when the peer's
    // Sync sees the dialog no longer shown.
    void accept() override {
        if (alive_) peer_.PressEnter();
    }
    void reject() override {
        if (alive_) peer_.PressEscape();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // An accepted close event would hide the widget behind the model's back. Ignored, it
        // leaves the box up until the model reacts to the cancel, so a dialog can refuse to close.
        event->ignore();
        if (alive_) peer_.PressEscape();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!alive_) return;
        // Enter on the number block arrives with KeypadModifier, so both cases count as a plain
        // key. With Shift, Control or Alt held the key falls through to QDialog. Plain Enter and
        // Escape are taken here, before QDialog looks for a default button or rejects the box.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                peer_.PressEnter();
                return;
            }
            if (event->key() == Qt::Key_Escape) {
                peer_.PressEscape();
                return;
            }
        }
        QDialog::keyPressEvent(event);
    }

private:
    QtDialogPeer& peer_;
    QPointer<QObject> alive_;
};

// The frame of a property sheet. Like the dialog's box it hands OK and cancel to the model without
// calling QDialog, so the sheet stays open when a page refuses. It calls the sheet directly and
// therefore wraps the calls in Guarded itself; the dialog's box leaves that to its peer.
class SheetBox final : public QDialog {
public:
    SheetBox(PropertySheet& sheet, QObject* alive, QWidget* parent)
        : QDialog(parent), sheet_(sheet), alive_(alive) {}
    void accept() override {
        if (alive_) Guarded("property sheet", [&] { sheet_.PressOK(); });
    }
    void reject() override {
        if (alive_) Guarded("property sheet", [&] { sheet_.PressCancel(); });
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // The title bar's close button takes the same way as Escape and the cancel button: all end
        // in PressCancel.
        reject();
    }

private:
    PropertySheet& sheet_;
    QPointer<QObject> alive_;
};

// A control at its template place.  A combo box's template height is the
// height of its dropped-down list: closed it keeps its own height, and the
// list shows as many items as the template's height holds.
void PlaceControl(QWidget& widget, QRect r) {
    // For a combo box whose closed height is 24 and whose rows take 18 pixels, a template height
    // of 200 gives (200 - 24) / 18 = 9 visible items and a closed box of 24. At 60 the division
    // gives 2, and the lower bound makes it 5. A template no higher than the closed box is used as
    // it stands.
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        const int closed = combo->sizeHint().height();
        if (r.height() > closed) {
            const int row = std::max(1, combo->fontMetrics().height() + 2);
            combo->setMaxVisibleItems(std::max(5, (r.height() - closed) / row));
            r.setHeight(closed);
        }
    }
    widget.setGeometry(r);
}

// The model counts seconds since the epoch; the result is in local time. Connect goes the other
// way with toSecsSinceEpoch, so the two must keep the same unit.
QDateTime ToDateTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds);
}

// Windows date formats ("dd.MM.yyyy", "HH:mm") read the same in Qt, but for
// "tt" (AM/PM).
QString DateFormatOf(const std::string& format) {
    // "hh:mm tt" becomes "hh:mm AP"; a format without "tt" passes unchanged.
    QString f = ToQ(format);
    f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return f;
}

// A date picker shows the date in the program's language's short form, with
// the whole year ("25.03.2024").
QString DefaultDateFormat() {
    // "dd.MM.yy" becomes "dd.MM.yyyy". The test comes first because replacing "yy" in a format
    // that already has "yyyy" would double it to eight letters.
    QString format = ToolkitLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// A picker's date in its display format.  A format of literal text only
// (" " hides the date until there is one) is no format to the toolkit's
// field, which would keep the last one: the field shows that text as the
// special text of its lowest value, the date itself.
void ShowDate(QDateTimeEdit& date, const std::string& format, std::int64_t seconds) {
    // Switches the field between two states: literal text, which needs a special value text and a
    // minimum equal to the date, and a real format, which needs neither. Either may follow the
    // other on a later sync, so each branch undoes or overwrites what the other left.
    const QDateTime t = ToDateTime(seconds);
    const std::optional<std::string> literal = platform::DateFormatLiteral(format);
    if (literal) {
        // Qt takes an empty special text as "no special text" and would show the date again, so an
        // empty literal is replaced by a blank.
        const QString text = literal->empty() ? QStringLiteral(" ") : ToQ(*literal);
        if (date.specialValueText() != text) date.setSpecialValueText(text);
        // The minimum moves with the date, and before the date is set below. Left at an older,
        // later date it would clamp the new value, and the field would show its special text for
        // the wrong time.
        date.setMinimumDateTime(t);
    } else {
        // A special text left over from a literal format also means a minimum pinned to some
        // earlier value. Both go before the date is set; otherwise a date before that minimum
        // could not be shown.
        if (!date.specialValueText().isEmpty()) {
            date.setSpecialValueText({});
            date.clearMinimumDateTime();
        }
        const QString shown = format.empty() ? DefaultDateFormat() : DateFormatOf(format);
        if (date.displayFormat() != shown) date.setDisplayFormat(shown);
    }
    // Setting the date only when it differs leaves a field alone that the user is working in,
    // since each sync passes here.
    if (date.dateTime() != t) date.setDateTime(t);
}

// The images of a tree's items from its image list: each item its image,
// and its selected image while it is selected.  An image list without
// images takes the icons away.
void ShowTreeImages(QTreeWidget* tree, const Control& c) {
    // Runs on items that SyncItems has already built, as it finds the model's handle in the
    // UserRole data of column 0. The pixmaps are converted once and shared by the items, not made
    // anew for each.
    const ImageList& list = c.GetImageList();
    std::vector<QPixmap> pixmaps;
    for (int i = 0; i < list.GetImageCount(); ++i)
        pixmaps.push_back(QPixmap::fromImage(ToQImage(list.GetImage(i))));
    if (!pixmaps.empty()) tree->setIconSize(QSize(list.GetImageWidth(), list.GetImageHeight()));
    const auto pixmap = [&pixmaps](int index) {
        // An index outside the list, such as -1 for "no image", gives an empty pixmap instead of
        // reading past the vector.
        return index >= 0 && index < static_cast<int>(pixmaps.size()) ? pixmaps[index] : QPixmap();
    };
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Starts empty for each item and is set in any case, so an item whose image was taken away
        // loses its old icon.
        QIcon icon;
        int image = -1;
        int selected = -1;
        if (!pixmaps.empty() &&
            c.GetTreeItemImage((*it)->data(0, Qt::UserRole).toInt(), image, selected)) {
            icon.addPixmap(pixmap(image), QIcon::Normal);
            icon.addPixmap(pixmap(selected), QIcon::Selected);
        }
        (*it)->setIcon(0, icon);
    }
}

}  // namespace qtdialogs_detail

// ==================================================================== dialog

QtDialogPeer::QtDialogPeer(QtBackend& backend, Dialog& dialog)
    : QtPeer(backend, dialog), dialog_(dialog) {
    // The parent decides the kind of widget: a property sheet makes the dialog a page, a form view
    // that owns this dialog embeds it, and anything else, no parent included, gives a window of
    // its own. Pages and embedded forms are plain widgets without a parent at first; their
    // container adopts them further down.
    Window* parent = dialog.GetParent();
    QWidget* widget = nullptr;
    if (dynamic_cast<PropertySheet*>(parent) != nullptr) {
        mode_ = Mode::Page;
        widget = new QWidget;
    } else if (qtdialogs_detail::IsFormOf(dialog, parent)) {
        mode_ = Mode::Embedded;
        widget = new QWidget;
    } else {
        mode_ = Mode::TopLevel;
        auto* box = new qtdialogs_detail::DialogBox(
            *this, QtBackend::ParentFor(parent ? parent->Handle() : 0));
        // Set before the box is first shown, since Qt does not apply a change of modality to a
        // window that is already visible.
        if (backend.IsCreatingModal(dialog)) box->setWindowModality(Qt::ApplicationModal);
        if (dialog.GetTemplate().toolWindow) {
            // These flags replace the ones the box was made with. CustomizeWindowHint turns off
            // the default title bar buttons, and WindowTitleHint brings back the title bar alone.
            box->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint);
        }
        widget = box;
    }
    // Without positions in the template the controls stand one below the
    // other.
    bool placed = !dialog.GetTemplate().rect.IsEmpty();
    // One control without a rectangle is enough to drop the template's positions for the whole
    // dialog. Nine placed controls and one empty rectangle give ten controls in a column, not nine
    // in place and one on top of them.
    for (const ControlSpec& spec : dialog.GetTemplate().controls)
        placed = placed && !spec.rect.IsEmpty();
    if (!placed) {
        auto* layout = new QVBoxLayout(widget);
        // Remembered for AdoptChild, which adds controls to this layout when there is one. A null
        // `autoLayout_` therefore means that the dialog uses template positions.
        autoLayout_ = layout;
    }
    SetWidget(widget, false);
    // The factors have to be known before the first ToPixels below and before any control peer is
    // built, as those place themselves through PlaceOf. Computed later, the frame and its controls
    // would be scaled differently.
    const TemplateStretch stretch = StretchFor(dialog.GetTemplate(), widget->font());
    stretchX_ = stretch.x;
    stretchY_ = stretch.y;
    // The container's peer must exist by now to take the widget. If PeerOf finds none, the widget
    // simply stays without a parent.
    if (mode_ == Mode::Page) {
        if (auto* sheet = dynamic_cast<QtSheetPeer*>(QtBackend::PeerOf(parent)))
            sheet->AdoptPage(dialog, widget);
    } else if (mode_ == Mode::Embedded) {
        if (QtPeer* view = QtBackend::PeerOf(parent)) view->AdoptChild(widget);
    }
    const DialogTemplate& t = dialog.GetTemplate();
    if (!t.scrollBox.IsEmpty() && autoLayout_ == nullptr) {
        // The scroll box: its inside is as large as the controls it holds.
        const QRect box = ToPixels(t.scrollBox);
        auto* area = new QScrollArea(widget);
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(box);
        auto* inside = new QWidget;
        QRect extent;
        // Collects the extent in the box's own coordinates. With the box at (10, 20), a control at
        // (15, 30) of 100 by 20 pixels lies at (5, 10) inside. QRect's right and bottom are the
        // last pixel, 104 and 29, so the inside becomes 112 by 37 with the 8 added.
        for (const ControlSpec& spec : t.controls) {
            if (std::find(t.scrollBoxControls.begin(), t.scrollBoxControls.end(), spec.id) !=
                t.scrollBoxControls.end())
                extent = extent.united(ToPixels(spec.rect).translated(-box.topLeft()));
        }
        // Sized before it goes into the area, which otherwise would give a widget without a size
        // its size hint. The lower bound of 1 keeps the size positive even for controls that lie
        // left of or above the box.
        inside->resize(std::max(extent.right() + 8, 1), std::max(extent.bottom() + 8, 1));
        area->setWidget(inside);
        // From here on ParentOf sends the listed controls into the inside widget, and PlaceOf
        // subtracts the box's origin from their places. Both fields must be set before the control
        // peers are made.
        scrollInside_ = inside;
        scrollOrigin_ = box.topLeft();
    }
    if (placed) {
        // A window of its own gets exactly the template's size. A page or embedded form only gets
        // it as a minimum, since the tabs or the view may give it more room. `sized_` then keeps
        // Sync from shrinking the window to its size hint.
        const QRect r = ToPixels(dialog.GetTemplate().rect);
        if (mode_ == Mode::TopLevel)
            widget->setFixedSize(r.width(), r.height());
        else
            widget->setMinimumSize(r.width(), r.height());
        sized_ = true;
    }
}

QtDialogPeer::~QtDialogPeer() = default;

QRect DialogUnitsToPixels(const Rect& units, const QFont& font, TemplateStretch stretch) {
    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    const QFontMetrics fm(font);
    // The average is taken over the 52 letters, as a fraction, and rounded only once the units are
    // multiplied in. Rounding it here would add up across a wide dialog.
    const double baseX = fm.horizontalAdvance(QStringLiteral(
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         52.0 * stretch.x;
    const double baseY = fm.height() * stretch.y;
    const auto x = [&](int v) { return static_cast<int>(std::lround(v * baseX / 4.0)); };
    const auto y = [&](int v) { return static_cast<int>(std::lround(v * baseY / 8.0)); };
    // Width and height come from the rounded edges, not from rounding the size, so two controls
    // that meet in dialog units also meet in pixels. At 7 pixels per character, left 1 and right 3
    // give 2 and 5, a width of 3, where the size alone would round 3.5 up to 4.
    return QRect(x(units.left), y(units.top), x(units.right) - x(units.left),
                 y(units.bottom) - y(units.top));
}

// Finds how much a template must grow so that its texts and fields fit the font in use. The
// neediest control in each direction sets the factor for the whole dialog, so the controls keep
// their positions relative to each other. Both this and the dialog's ToPixels must work from the
// same font.
TemplateStretch StretchFor(const DialogTemplate& dialogTemplate, const QFont& font) {
    constexpr double kMost = 1.6;
    TemplateStretch stretch;
    const QFontMetrics fm(font);
    // What the controls need, measured on stand-ins in the same font.
    QLineEdit edit;
    edit.setFont(font);
    QComboBox combo;
    combo.setFont(font);
    const int editHeight = edit.minimumSizeHint().height();
    const int comboHeight = combo.sizeHint().height();
    for (const ControlSpec& control : dialogTemplate.controls) {
        // Controls without a place have nothing to stretch, and those hidden in the template do
        // not enlarge the dialog for something the user does not see at the start.
        if (control.rect.IsEmpty() || !(control.style & WS_VISIBLE)) continue;
        const QRect r = DialogUnitsToPixels(control.rect, font);
        // A very small rectangle can round to nothing in pixels, and the sizes are divisors below.
        if (r.width() <= 0 || r.height() <= 0) continue;
        int needX = 0;
        int needY = 0;
        const QString text = qtdialogs_detail::WithoutMnemonic(control.text);
        switch (control.kind) {
            case ControlKind::Edit:
                // Only single-line fields ask for a height; a multi-line field scrolls, so any
                // height will do.
                if (!(control.style & ES_MULTILINE)) needY = editHeight;
                break;
            case ControlKind::PushButton:
            case ControlKind::DefPushButton:
                // A caption 60 pixels wide in a font 16 high asks for 68 by 20. The caption is
                // measured without its mnemonic marks, as these take no room on the button.
                needX = fm.horizontalAdvance(text) + 8;
                needY = fm.height() + 4;
                break;
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
                // Box or circle, a gap, the text.
                needX = fm.height() + 6 + fm.horizontalAdvance(text);
                needY = fm.height();
                break;
            case ControlKind::ComboBox:
            case ControlKind::DropDownList:
                // The template's height is the dropped-down list's; closed
                // the combo takes its own (PlaceControl), unless the
                // template is lower still.
                if (r.height() < comboHeight) needY = comboHeight;
                break;
            default:
                break;
        }
        // A check box that needs 72 pixels in a place 60 wide raises the factor to 1.2; a later
        // one that needs only 1.1 does not lower it. A need of 0 means that the control has no
        // demand in that direction.
        if (needX > 0) stretch.x = std::max(stretch.x, double(needX) / r.width());
        if (needY > 0) stretch.y = std::max(stretch.y, double(needY) / r.height());
    }
    // The limit keeps one overlong caption from blowing up the whole dialog: a need of 2.0 is met
    // with 1.6.
    stretch.x = std::min(stretch.x, kMost);
    stretch.y = std::min(stretch.y, kMost);
    return stretch;
}

QRect QtDialogPeer::ToPixels(const Rect& units) const {
    // Templates in pixels (the companion libraries' forms) are placed as they are.
    if (dialog_.GetTemplate().inPixels) return ToQ(units);
    // The same font and factors serve the frame, the scroll box and each control, which keeps them
    // aligned. Before there is a widget the application's font stands in.
    return DialogUnitsToPixels(units, widget_ ? widget_->font() : QApplication::font(),
                               {stretchX_, stretchY_});
}

QWidget* QtDialogPeer::ParentOf(const Control& control) const {
    // Which controls belong in the scroll box is decided by their ids, the same list the
    // constructor measured. The others, and all controls of a dialog without a scroll box, sit on
    // the dialog's widget itself.
    if (scrollInside_ != nullptr) {
        const std::vector<int>& inBox = dialog_.GetTemplate().scrollBoxControls;
        if (std::find(inBox.begin(), inBox.end(), control.GetDlgCtrlID()) != inBox.end())
            return scrollInside_;
    }
    return widget_;
}

QRect QtDialogPeer::PlaceOf(const Control& control, const Rect& units) const {
    // The result is relative to the widget ParentOf names, so it must be used with that parent:
    // with the box at (10, 20), a listed control at (15, 30) is placed at (5, 10). The null test
    // matters when neither widget exists, as two null pointers would compare equal.
    const QRect r = ToPixels(units);
    return ParentOf(control) == scrollInside_ && scrollInside_ != nullptr
               ? r.translated(-scrollOrigin_)
               : r;
}

void QtDialogPeer::AdoptChild(QWidget* child) {
    // With the automatic layout the controls stack in the order in which they are adopted. Without
    // it the child only gets its parent here; its position is set separately.
    if (autoLayout_ != nullptr)
        autoLayout_->addWidget(child);
    else
        child->setParent(widget_);
}

void QtDialogPeer::Sync() {
    // Nothing is mirrored until the model window is created. Then the order counts: the size is
    // settled before the place, which is clamped with it, and the focus comes last, when the
    // window may already be visible.
    if (!widget_ || !dialog_.IsCreated()) return;
    if (mode_ == Mode::TopLevel) {
        const QString title = ToQ(dialog_.GetWindowText());
        if (widget_->windowTitle() != title) widget_->setWindowTitle(title);
        // Done at the first sync and not in the constructor, because the controls enter the layout
        // only after the constructor has run. Once is enough; later syncs leave the size alone.
        if (!sized_) {
            widget_->adjustSize();
            sized_ = true;
        }
        // A place the model gave the window (a form placed by its code) is
        // taken before the window shows: Qt would centre it on its parent.
        // Kept on the screen, as Qt's own placement does.
        if (dialog_.GetWindowRect().TopLeft() != told_.TopLeft()) {
            // Remembers the place last taken from the model. While the model's place stays the
            // same the window is not moved again, so one the user has dragged away is not pulled
            // back by the next sync.
            told_ = dialog_.GetWindowRect();
            const QPoint centre = ToQ(told_).center();
            const QScreen* screen = QGuiApplication::screenAt(centre);
            // A place whose centre lies on no screen, say on a monitor since unplugged, falls back
            // to the primary one.
            if (screen == nullptr) screen = QGuiApplication::primaryScreen();
            QPoint at(told_.left, told_.top);
            if (screen != nullptr) {
                const QRect area = screen->availableGeometry();
                // On an area from 0 to 1919 a window 400 wide may start at 1919 + 1 - 400 = 1520
                // at most, so 1800 becomes 1520. For a window wider than the area the inner
                // maximum keeps the upper bound from falling below the lower one, which std::clamp
                // forbids; the window then starts at the left edge.
                at.setX(std::clamp(at.x(), area.left(),
                                   std::max(area.left(), area.right() + 1 - widget_->width())));
                at.setY(std::clamp(at.y(), area.top(),
                                   std::max(area.top(), area.bottom() + 1 - widget_->height())));
            }
            widget_->move(at);
        }
    }
    widget_->setEnabled(dialog_.IsWindowEnabled());
    // The tabs of a sheet show and hide its pages themselves.
    if (mode_ != Mode::Page && widget_->isHidden() == dialog_.IsShown())
        widget_->setVisible(dialog_.IsShown());
    // The widget that already has the focus is left alone. Setting the focus sends a focus event
    // that FocusWatch reports back to the dialog, so the test also keeps the two from prompting
    // each other.
    if (Control* focus = dialog_.GetFocusControl()) {
        if (QWidget* w = QtBackend::WidgetOf(focus); w != nullptr && !w->hasFocus())
            w->setFocus(Qt::OtherFocusReason);
    }
}

void QtDialogPeer::PressEnter() {
    Guarded("dialog", [&] {
        // The first default button in the dialog's control order is clicked through UserClick,
        // like a click with the mouse. The return leaves only the guarded lambda, and IDOK is the
        // fallback for dialogs without a default button.
        for (Control* c : dialog_.GetControls()) {
            if (c->Kind() == ControlKind::DefPushButton) {
                c->UserClick();
                return;
            }
        }
        dialog_.ClickButton(IDOK);
    });
}

void QtDialogPeer::PressEscape() {
    Guarded("dialog", [&] {
        // Escape and the close button both come here. A cancel button that is disabled or hidden
        // blocks them; a dialog that has no such button at all still gets the IDCANCEL
        // notification, so it can close.
        const Control* cancel = dialog_.GetDlgItem(IDCANCEL);
        if (cancel != nullptr && (!cancel->IsWindowEnabled() || !cancel->IsShown())) return;
        dialog_.OnControlNotify(IDCANCEL, BN_CLICKED);
    });
}

// =================================================================== control

QtControlPeer::QtControlPeer(QtBackend& backend, Control& control)
    : QtPeer(backend, control), control_(control) {
    // Build must come first: Connect picks the signals by the type of the widget Build has made.
    Build();
    Connect();
}

QtControlPeer::~QtControlPeer() = default;

void QtControlPeer::Build() {
    // The dialog's peer has to exist already, as it supplies the parent and the scaling. Without
    // one the widget is made without a parent and is not placed.
    auto* dialogPeer = dynamic_cast<QtDialogPeer*>(QtBackend::PeerOf(&control_.GetDialog()));
    QWidget* parent = dialogPeer != nullptr ? dialogPeer->ParentOf(control_) : nullptr;
    const unsigned style = control_.GetStyle();
    const QString text = ToQ(control_.GetWindowText());
    QWidget* widget = nullptr;
    bool forward = false;
    switch (control_.Kind()) {
        case ControlKind::Static:
            widget =
                new QLabel(qtdialogs_detail::WithoutMnemonic(control_.GetWindowText()), parent);
            break;
        case ControlKind::Edit:
            if (style & ES_MULTILINE) {
                widget = new QPlainTextEdit(text, parent);
            } else {
                auto* edit = new QLineEdit(text, parent);
                if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight);
                if (style & ES_PASSWORD) {
                    edit->setEchoMode(QLineEdit::Password);
                    // Masked with '*' as the dialog asks, not the style's dot.
                    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
                }
                if (style & ES_NUMBER)
                    edit->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*")), edit));
                widget = edit;
            }
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, parent);
            // Inside a QDialog push buttons are auto-default, and the focused one would then take
            // over the default mark. Only the template's default button is to carry it, matching
            // the one PressEnter looks for.
            button->setAutoDefault(false);
            button->setDefault(control_.Kind() == ControlKind::DefPushButton);
            widget = button;
            break;
        }
        case ControlKind::CheckBox:
            widget = new QCheckBox(text, parent);
            break;
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(text, parent);
            // Qt would otherwise treat all radio buttons under one parent as a single group and
            // uncheck the others itself. Which buttons exclude each other is the model's business;
            // Sync writes each button's state.
            radio->setAutoExclusive(false);
            widget = radio;
            break;
        }
        case ControlKind::GroupBox:
            widget = new QGroupBox(text, parent);
            break;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList: {
            auto* combo = new QComboBox(parent);
            // Only the editable kind has a line edit, which Connect relies on to tell whether
            // typing must be reported. NoInsert keeps typed text from being added to the list on
            // Enter, since the items come from the model alone.
            combo->setEditable(control_.Kind() == ControlKind::ComboBox);
            combo->setInsertPolicy(QComboBox::NoInsert);
            widget = combo;
            break;
        }
        case ControlKind::ListBox:
            widget = new QListWidget(parent);
            break;
        case ControlKind::Slider: {
            // The template's shape decides the direction: higher than wide is vertical, while a
            // square or empty place gives a horizontal slider.
            const Rect r = control_.GetWindowRect();
            widget = new QSlider(r.Height() > r.Width() ? Qt::Vertical : Qt::Horizontal, parent);
            break;
        }
        case ControlKind::Spin:
            widget = new QSpinBox(parent);
            break;
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        case ControlKind::ListView: {
            auto* list = new QTreeWidget(parent);
            list->setRootIsDecorated(false);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // Rows are identified by their position, both in Sync and in the signals. If Qt sorted
            // them, row 3 of the widget would no longer be row 3 of the model. A click on a
            // heading is reported to the model instead.
            list->setSortingEnabled(false);
            list->header()->setSectionsClickable(true);
            // Columns keep their own widths: the last one does not take
            // the rest of the list.
            list->header()->setStretchLastSection(false);
            widget = list;
            break;
        }
        case ControlKind::TreeView: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            tree->setColumnCount(1);
            widget = tree;
            break;
        }
        case ControlKind::DateTimePicker: {
            auto* date = new QDateTimeEdit(parent);
            date->setCalendarPopup(true);
            date->setLocale(ToolkitLocale());
            // A starting format only; the first sync sets the control's own through ShowDate.
            date->setDisplayFormat(qtdialogs_detail::DefaultDateFormat());
            widget = date;
            break;
        }
        case ControlKind::TabControl: {
            // Just the row of tabs without pages: a change of tab is reported to the model, which
            // decides what to show.
            auto* tabs = new QTabBar(parent);
            tabs->setDrawBase(true);
            tabs->setExpanding(false);
            widget = tabs;
            break;
        }
        case ControlKind::Custom: {
            // The dialog describes what the control shows.
            auto* frame = new OwnerDrawnFrame(parent);
            frame->SetDescribe(Context(), [this] {
                ControlPaint paint;
                Guarded(
                    "control paint", [&] { control_.GetDialog().OnDrawControl(control_, paint); },
                    false);
                return paint;
            });
            widget = frame;
            forward = true;
            break;
        }
    }
    // From here on `widget_` is set, which the placing below, Connect and Sync all work with.
    SetWidget(widget, forward);
    if (dialogPeer != nullptr) {
        const Rect r = control_.GetWindowRect();
        if (!r.IsEmpty()) {
            // A group box is a sibling of the controls it frames, not their parent. Lowered, it
            // lies beneath them; otherwise one made after its controls would cover them and take
            // their clicks.
            qtdialogs_detail::PlaceControl(*widget, dialogPeer->PlaceOf(control_, r));
            if (control_.Kind() == ControlKind::GroupBox) widget->lower();
        } else {
            dialogPeer->AdoptChild(widget);
        }
    }
    // The geometry is the template's, in dialog units.
    told_ = control_.GetWindowRect();
}

void QtControlPeer::Connect() {
    QWidget* w = widget_;
    Control& c = control_;
    QObject* ctx = Context();
    // The way from each widget signal to the model. While Sync writes to the widget `syncing_` is
    // set and the signal is dropped; otherwise the model would take its own state for an action of
    // the user. The context object as receiver ends the connections when it is destroyed.
    const auto user = [this](std::function<void()> act) {
        if (syncing_) return;
        Guarded("control", act);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(edit, &QLineEdit::textEdited, ctx,
                         [user, &c](const QString& t) { user([&] { c.UserType(FromQ(t)); }); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        // Unlike a line edit's textEdited, this signal also comes when the program sets the text,
        // so here the guard in `user` and the blocked signals in Sync are what prevents an echo.
        QObject::connect(text, &QPlainTextEdit::textChanged, ctx, [user, &c, text] {
            user([&] { c.UserType(FromQ(text->toPlainText())); });
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Serves push buttons, check boxes and radio buttons alike, as they share this base class.
        // The new checked state is not passed on: the model works out its own state from the
        // click, and the next sync writes it to the widget.
        QObject::connect(button, &QAbstractButton::clicked, ctx,
                         [user, &c](bool) { user([&] { c.UserClick(); }); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Comes only from a choice the user makes, also when the same item is picked again; a
        // change of index by the program does not raise it.
        QObject::connect(combo, &QComboBox::activated, ctx,
                         [user, &c](int index) { user([&] { c.UserSelect(index); }); });
        // Null for a drop-down list, which cannot be typed in.
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, ctx,
                             [user, &c](const QString& t) { user([&] { c.UserType(FromQ(t)); }); });
        }
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        QObject::connect(list, &QListWidget::currentRowChanged, ctx,
                         [user, &c](int row) { user([&] { c.UserSelect(row); }); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, ctx,
                         [user, &c](QListWidgetItem*) { user([&] { c.UserDoubleClick(); }); });
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        QObject::connect(tabs, &QTabBar::currentChanged, ctx,
                         [user, &c](int index) { user([&] { c.UserSelect(index); }); });
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        QObject::connect(slider, &QSlider::valueChanged, ctx,
                         [user, &c](int v) { user([&] { c.UserSetPos(v); }); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        QObject::connect(spin, &QSpinBox::valueChanged, ctx,
                         [user, &c](int v) { user([&] { c.UserSetPos(v); }); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        if (c.Kind() == ControlKind::ListView) {
            QObject::connect(tree, &QTreeWidget::currentItemChanged, ctx,
                             [user, &c, tree](QTreeWidgetItem* item, QTreeWidgetItem*) {
                                 // No current item becomes -1, the same value that Sync reads as
                                 // "nothing selected".
                                 const int row = item ? tree->indexOfTopLevelItem(item) : -1;
                                 user([&] { c.UserSelect(row); });
                             });
            // A click on a row (press and release on it), not a selection
            // the keys or the list's own focus made.
            QObject::connect(tree, &QTreeWidget::itemClicked, ctx,
                             [user, &c, tree](QTreeWidgetItem* item, int) {
                                 const int row = tree->indexOfTopLevelItem(item);
                                 user([&] { c.UserClickItem(row); });
                             });
            QObject::connect(tree->header(), &QHeaderView::sectionClicked, ctx,
                             [user, &c](int column) { user([&] { c.UserClickColumn(column); }); });
        } else {
            QObject::connect(tree, &QTreeWidget::currentItemChanged, ctx,
                             [user, &c](QTreeWidgetItem* item, QTreeWidgetItem*) {
                                 // Tree items are known to the model by handle, stored in the item
                                 // by SyncItems; 0 stands for no item, as it does at the end of a
                                 // chain of siblings.
                                 const TreeItem handle =
                                     item ? item->data(0, Qt::UserRole).toInt() : 0;
                                 user([&] { c.UserSelectTreeItem(handle); });
                             });
            // Expanding and collapsing are reported separately, so the model's state follows the
            // user. Without this the next sync would fold the branch back to what the model still
            // holds.
            QObject::connect(tree, &QTreeWidget::itemExpanded, ctx,
                             [user, &c](QTreeWidgetItem* item) {
                                 const TreeItem handle = item->data(0, Qt::UserRole).toInt();
                                 user([&] { c.UserExpandTreeItem(handle, true); });
                             });
            QObject::connect(tree, &QTreeWidget::itemCollapsed, ctx,
                             [user, &c](QTreeWidgetItem* item) {
                                 const TreeItem handle = item->data(0, Qt::UserRole).toInt();
                                 user([&] { c.UserExpandTreeItem(handle, false); });
                             });
        }
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, ctx,
                         [user, &c](QTreeWidgetItem*, int) { user([&] { c.UserDoubleClick(); }); });
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
        QObject::connect(
            date, &QDateTimeEdit::dateTimeChanged, ctx,
            [user, &c](const QDateTime& t) { user([&] { c.UserSetTime(t.toSecsSinceEpoch()); }); });
    }
    // The dialog learns which control has the focus.
    class FocusWatch final : public QObject {
    public:
        // Reports the focus in both directions for edit fields and combo boxes, but tells the
        // dialog of its focus control only on gaining it.
        FocusWatch(Control& control, QObject* parent) : QObject(parent), control_(control) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
            const bool in = event->type() == QEvent::FocusIn;
            const bool edit = control_.Kind() == ControlKind::Edit;
            const bool combo = control_.Kind() == ControlKind::ComboBox ||
                               control_.Kind() == ControlKind::DropDownList;
            Guarded("focus", [&] {
                // The dialog's focus control is updated before the notification goes out, so a
                // handler that asks for it finds the new one.
                if (in) control_.GetDialog().GotoDlgCtrl(&control_);
                if (edit)
                    control_.GetDialog().OnControlNotify(control_.GetDlgCtrlID(),
                                                         in ? EN_SETFOCUS : EN_KILLFOCUS);
                if (combo)
                    control_.GetDialog().OnControlNotify(control_.GetDlgCtrlID(),
                                                         in ? CBN_SETFOCUS : CBN_KILLFOCUS);
            });
            // The event is only watched; returning true would keep it from the widget, which then
            // would draw no cursor or focus frame.
            return false;
        }

    private:
        Control& control_;
    };
    // The watcher belongs to the context object. When that is destroyed the filter goes too, and
    // the widget no longer reaches the control through it.
    w->installEventFilter(new FocusWatch(c, ctx));
}

void QtControlPeer::SyncItems() {
    QWidget* w = widget_;
    Control& c = control_;
    // A rebuild throws away all items, and with them selection, expansion and icons, so it happens
    // only when the content version moved. Sync calls this first, with the widget's signals
    // blocked, and restores the rest afterwards.
    if (c.ContentVersion() == shownVersion_) return;
    shownVersion_ = c.ContentVersion();
    const auto colorOf = [](std::uint32_t ref) {
        // Red is in the lowest byte: 0x0000FF is pure red, and 0xFF8000 gives red 0, green 128,
        // blue 255.
        return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
    };
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->clear();
        for (const std::string& item : c.Items()) {
            combo->addItem(ToQ(item));
            // The item was just appended, so count - 1 is its index in the widget and in the model
            // alike. A colour the model leaves open is not set, and the item keeps the widget's
            // own.
            const ControlColors colors = c.GetItemColors(combo->count() - 1);
            if (colors.text)
                combo->setItemData(combo->count() - 1, QBrush(colorOf(*colors.text)),
                                   Qt::ForegroundRole);
            if (colors.background)
                combo->setItemData(combo->count() - 1, QBrush(colorOf(*colors.background)),
                                   Qt::BackgroundRole);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->clear();
        for (const std::string& item : c.Items()) {
            list->addItem(ToQ(item));
            const ControlColors colors = c.GetItemColors(list->count() - 1);
            if (colors.text) list->item(list->count() - 1)->setForeground(colorOf(*colors.text));
            if (colors.background)
                list->item(list->count() - 1)->setBackground(colorOf(*colors.background));
        }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        while (tabs->count() > 0) tabs->removeTab(0);
        for (const std::string& item : c.Items()) tabs->addTab(ToQ(item));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        tree->clear();
        if (c.Kind() == ControlKind::ListView) {
            // A list without columns in the model still gets one, so the text of its rows has a
            // place. The loops over headings go by the model's count, and the cells go by this
            // one.
            const int columns = std::max(1, c.GetColumnCount());
            tree->setColumnCount(columns);
            QStringList headings;
            for (int k = 0; k < c.GetColumnCount(); ++k) headings << ToQ(c.GetColumnHeading(k));
            tree->setHeaderLabels(headings);
            for (int k = 0; k < c.GetColumnCount(); ++k) {
                tree->setColumnWidth(k, c.GetColumnWidth(k));
                const int format = c.GetColumnFormat(k);
                tree->headerItem()->setTextAlignment(k, format == LVCFMT_RIGHT    ? Qt::AlignRight
                                                        : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft);
            }
            for (int row = 0; row < c.GetItemCount(); ++row) {
                // Constructed with the tree as parent the item is appended, so its top-level index
                // equals the model's row.
                auto* item = new QTreeWidgetItem(tree);
                for (int k = 0; k < columns; ++k) {
                    const bool right =
                        k < c.GetColumnCount() && c.GetColumnFormat(k) == LVCFMT_RIGHT;
                    // Leading blanks only pad a number to a fixed width;
                    // right-aligned, they would push it out of a narrow
                    // column ("%5d." showed as "...").
                    QString text = ToQ(c.GetItemText(row, k));
                    if (right) text = text.trimmed();
                    item->setText(k, text);
                    if (right) item->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
                    // Colours are given per row and put on each of its cells, as Qt stores them by
                    // cell.
                    const ControlColors colors = c.GetRowColors(row);
                    if (colors.background) item->setBackground(k, colorOf(*colors.background));
                    if (colors.text) item->setForeground(k, colorOf(*colors.text));
                }
            }
        } else {
            // Items in handle order: a parent is always inserted before its
            // children.
            std::map<TreeItem, QTreeWidgetItem*> made;
            // Walks the model depth first: a child is made, then its own children, then its next
            // sibling, until a handle of 0 ends the chain. A std::function is used because the
            // lambda has to call itself by name.
            const std::function<void(TreeItem, QTreeWidgetItem*)> add = [&](TreeItem parent,
                                                                            QTreeWidgetItem* at) {
                for (TreeItem child = c.GetChildItem(parent); child != 0;
                     child = c.GetNextSiblingItem(child)) {
                    auto* item = at ? new QTreeWidgetItem(at) : new QTreeWidgetItem(tree);
                    item->setText(0, ToQ(c.GetTreeItemText(child)));
                    // The handle is the only link from a widget item back to the model; the
                    // signals, Sync and ShowTreeImages all read it from here.
                    item->setData(0, Qt::UserRole, child);
                    made[child] = item;
                    add(child, item);
                }
            };
            // The root itself gets no item: its children have no parent item and become top-level
            // items.
            add(TVI_ROOT, nullptr);
        }
    }
}

void QtControlPeer::Sync() {
    if (!widget_ || !control_.IsCreated()) return;
    QWidget* w = widget_;
    Control& c = control_;
    // Two guards work together. The blocker silences the widget itself, but not its parts, such as
    // the line edit in a combo box; what those send is dropped by `syncing_` in Connect.
    syncing_ = true;
    {
        const QSignalBlocker block(w);
        // Items come before the selection below, as an index can only be selected once its item
        // exists, and a rebuild has just cleared the old one.
        SyncItems();
        const QString text = ToQ(c.GetWindowText());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString shown = qtdialogs_detail::WithoutMnemonic(c.GetWindowText());
            if (label->text() != shown) label->setText(shown);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Written only when it differs: setText would move the cursor to the end and clear the
            // undo history on each keystroke, since typing changes the model and brings a sync.
            if (edit->text() != text) edit->setText(text);
            edit->setReadOnly(c.IsReadOnly());
            // A limit of 0 means none and becomes 32767, Qt's own default length.
            edit->setMaxLength(c.GetLimitText() > 0 ? static_cast<int>(c.GetLimitText()) : 32767);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (plain->toPlainText() != text) plain->setPlainText(text);
            plain->setReadOnly(c.IsReadOnly());
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            if (check->text() != text) check->setText(text);
            // The third state is switched on once the model first uses it and then stays on.
            check->setTristate(c.GetCheck() == 2 || check->isTristate());
            const Qt::CheckState state = c.GetCheck() == 1   ? Qt::Checked
                                         : c.GetCheck() == 2 ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
            if (check->checkState() != state) check->setCheckState(state);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (radio->text() != text) radio->setText(text);
            if (radio->isChecked() != (c.GetCheck() == 1)) radio->setChecked(c.GetCheck() == 1);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text() != text) button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title() != text) group->setTitle(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The index goes first because setting it puts the item's text into the edit line. The
            // model's text is then written over it, so text that matches no item survives.
            if (combo->currentIndex() != c.GetCurSel()) combo->setCurrentIndex(c.GetCurSel());
            if (combo->isEditable() && combo->currentText() != text) combo->setEditText(text);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            if (list->currentRow() != c.GetCurSel()) list->setCurrentRow(c.GetCurSel());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            if (tabs->currentIndex() != c.GetCurSel()) tabs->setCurrentIndex(c.GetCurSel());
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            // The range goes before the value here and for the progress bar and spin box: going
            // from 0..10 to 0..100 with position 50, the old range would cut the value to 10.
            slider->setRange(c.GetRangeMin(), c.GetRangeMax());
            if (slider->value() != c.GetPos()) slider->setValue(c.GetPos());
        } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            bar->setRange(c.GetRangeMin(), c.GetRangeMax());
            if (bar->value() != c.GetPos()) bar->setValue(c.GetPos());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setRange(c.GetRangeMin(), c.GetRangeMax());
            if (spin->value() != c.GetPos()) spin->setValue(c.GetPos());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            if (c.Kind() == ControlKind::ListView) {
                // With no selection `want` is null, which clears the current item.
                QTreeWidgetItem* want =
                    c.GetCurSel() >= 0 ? tree->topLevelItem(c.GetCurSel()) : nullptr;
                if (tree->currentItem() != want) tree->setCurrentItem(want);
            } else {
                QTreeWidgetItem* want = nullptr;
                // One pass does both jobs: it finds the selected item and brings each item's
                // expansion in line with the model. If the selected handle is not in the tree,
                // `want` stays null and the selection is cleared.
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    const TreeItem handle = (*it)->data(0, Qt::UserRole).toInt();
                    if (handle == c.GetSelectedItem()) want = *it;
                    if ((*it)->isExpanded() != c.IsExpanded(handle))
                        (*it)->setExpanded(c.IsExpanded(handle));
                }
                if (tree->currentItem() != want) tree->setCurrentItem(want);
                // Both versions count: new images need new icons, and so does new content, because
                // a rebuild makes items without any.
                const std::pair<unsigned, unsigned> images{c.ContentVersion(), c.ImageVersion()};
                if (images != shownImages_) {
                    shownImages_ = images;
                    qtdialogs_detail::ShowTreeImages(tree, c);
                }
            }
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            qtdialogs_detail::ShowDate(*date, c.GetFormat(), c.GetTime());
        }
    }
    w->setEnabled(c.IsWindowEnabled());
    if (c.GetColors() != shownColors_) {
        // The colours the dialog answers for the control (a swatch's fill).
        shownColors_ = c.GetColors();
        // Starts from the parent's palette and not from the control's own, so a colour the dialog
        // no longer gives falls back to the surroundings instead of sticking.
        QPalette palette = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
        const auto qcolor = [](std::uint32_t ref) {
            return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
        };
        if (shownColors_.background) {
            // Labels and similar widgets paint with Window, input fields and lists with Base;
            // setting both covers either kind.
            palette.setColor(QPalette::Window, qcolor(*shownColors_.background));
            palette.setColor(QPalette::Base, qcolor(*shownColors_.background));
        }
        if (shownColors_.text) {
            palette.setColor(QPalette::WindowText, qcolor(*shownColors_.text));
            palette.setColor(QPalette::Text, qcolor(*shownColors_.text));
        }
        // A label does not fill its background by itself, so without this the colour would not
        // show. Without a background colour it is turned off again.
        w->setAutoFillBackground(shownColors_.background.has_value());
        w->setPalette(palette);
        w->update();
    }
    // The two are equal exactly when widget and model disagree. isHidden reflects the control's
    // own state, whereas isVisible would also be false while just the dialog is hidden.
    if (w->isHidden() == c.IsShown()) w->setVisible(c.IsShown());
    if (c.GetWindowRect() != told_) {
        // Placed again only when the model moved the control, since `told_` holds the rectangle
        // last used. It stays in the template's units; PlaceOf converts it.
        told_ = c.GetWindowRect();
        if (auto* dialogPeer = dynamic_cast<QtDialogPeer*>(QtBackend::PeerOf(&c.GetDialog())))
            qtdialogs_detail::PlaceControl(*w, dialogPeer->PlaceOf(c, told_));
    }
    syncing_ = false;
}

// ===================================================================== sheet

QtSheetPeer::QtSheetPeer(QtBackend& backend, PropertySheet& sheet)
    : QtPeer(backend, sheet), sheet_(sheet) {
    Window* owner = sheet.GetOwner();
    // The box gets the context object to watch, so that its handlers stop calling the sheet once
    // that object is gone.
    auto* box = new qtdialogs_detail::SheetBox(sheet, Context(),
                                               QtBackend::ParentFor(owner ? owner->Handle() : 0));
    if (backend.IsCreatingModal(sheet)) box->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(box);
    tabs_ = new QTabWidget(box);
    layout->addWidget(tabs_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), box);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), box);
    apply_ = new QPushButton(QStringLiteral("Übernehmen"), box);
    ok_->setDefault(true);
    // The stretch before them pushes the buttons to the right, in the order of this list. As in
    // the dialogs, auto-default is off so that OK stays the default wherever the focus goes.
    for (QPushButton* b : {ok_.data(), cancel_.data(), apply_.data()}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    QObject::connect(ok_, &QPushButton::clicked, Context(),
                     [this](bool) { Guarded("property sheet", [&] { sheet_.PressOK(); }); });
    QObject::connect(cancel_, &QPushButton::clicked, Context(),
                     [this](bool) { Guarded("property sheet", [&] { sheet_.PressCancel(); }); });
    QObject::connect(apply_, &QPushButton::clicked, Context(),
                     [this](bool) { Guarded("property sheet", [&] { sheet_.PressApply(); }); });
    QObject::connect(tabs_, &QTabWidget::currentChanged, Context(), [this](int index) {
        // Changes made by AdoptPage and Sync themselves are ignored, as is -1, which Qt reports
        // when no tab is left.
        if (syncing_ || index < 0) return;
        Guarded("property sheet", [&] { sheet_.SetActivePage(index); });
        // A page that refused keeps the sheet where it was.
        StateChanged();
    });
    SetWidget(box, false);
}

QtSheetPeer::~QtSheetPeer() = default;

QTabWidget* QtSheetPeer::Tabs() const {
    return tabs_;
}

QPushButton* QtSheetPeer::ApplyButton() const {
    return apply_;
}

void QtSheetPeer::AdoptPage(Dialog& page, QWidget* widget) {
    if (!tabs_) return;
    // Taking out and inserting tabs changes the current one, and that must not reach the model as
    // a choice of the user. The next sync selects the active page again.
    syncing_ = true;
    for (int i = 0; i < sheet_.GetPageCount(); ++i) {
        PropertyPage* p = sheet_.GetPage(i);
        // The page is found by address, and its position in the sheet is the index of its tab.
        // Missing tabs before it are filled up, so a page made out of order, say the third one
        // first, still lands in its place.
        if (p != &page) continue;
        while (tabs_->count() <= i) tabs_->addTab(new QWidget, QString());
        // Fetched before removeTab, which takes the widget out of the tabs without deleting it. A
        // placeholder has then served its purpose and is deleted later; a real page is left alone.
        QWidget* old = tabs_->widget(i);
        tabs_->removeTab(i);
        tabs_->insertTab(i, widget, ToQ(p->GetCaption()));
        if (old != nullptr && old != widget && old->property("placeholder").toBool())
            old->deleteLater();
        break;
    }
    syncing_ = false;
}

void QtSheetPeer::Sync() {
    if (!widget_ || !tabs_ || !sheet_.IsCreated()) return;
    syncing_ = true;
    // One tab per page; pages not made yet hold a placeholder as large as
    // the largest page, so the sheet has its final size from the start and
    // does not grow as pages are made.
    QSize largest(0, 0);
    // The size is taken per direction: pages of 300 by 200 and 250 by 260 give 300 by 260. Pages
    // not made yet have no widget to ask, so the application's font is used, with the same stretch
    // calculation as for a dialog. Pages without a template size add nothing.
    for (int i = 0; i < sheet_.GetPageCount(); ++i) {
        const DialogTemplate& t = sheet_.GetPage(i)->GetTemplate();
        if (t.rect.IsEmpty()) continue;
        const QFont font = QApplication::font();
        largest = largest.expandedTo(DialogUnitsToPixels(t.rect, font, StretchFor(t, font)).size());
    }
    while (tabs_->count() < sheet_.GetPageCount()) {
        auto* placeholder = new QWidget;
        placeholder->setProperty("placeholder", true);
        tabs_->addTab(placeholder, QString());
    }
    for (int i = 0; i < tabs_->count(); ++i) {
        QWidget* page = tabs_->widget(i);
        if (page != nullptr && page->property("placeholder").toBool() &&
            page->minimumSize() != largest)
            page->setMinimumSize(largest);
    }
    // Surplus tabs go from the end, so the indices of the remaining pages stay valid.
    while (tabs_->count() > sheet_.GetPageCount()) {
        QWidget* last = tabs_->widget(tabs_->count() - 1);
        tabs_->removeTab(tabs_->count() - 1);
        if (last != nullptr && last->property("placeholder").toBool()) last->deleteLater();
    }
    for (int i = 0; i < sheet_.GetPageCount(); ++i)
        tabs_->setTabText(i, ToQ(sheet_.GetPage(i)->GetCaption()));
    // Comes after the tabs exist. It also takes back a tab change that a page refused: the model's
    // active index has not moved, so the old tab is selected again.
    if (sheet_.GetActiveIndex() >= 0 && tabs_->currentIndex() != sheet_.GetActiveIndex())
        tabs_->setCurrentIndex(sheet_.GetActiveIndex());
    apply_->setEnabled(sheet_.ApplyEnabled());
    const QString title = ToQ(sheet_.GetCaption());
    if (widget_->windowTitle() != title) widget_->setWindowTitle(title);
    if (widget_->isHidden() == sheet_.IsShown()) widget_->setVisible(sheet_.IsShown());
    syncing_ = false;
}

}  // namespace platform::qt

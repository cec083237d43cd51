// SPDX-License-Identifier: MIT
// What a screen reader reads of a checkable menu entry.
#include "window/form/menu_item_accessible.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace window {

namespace {

// Qt asks for the interface of a menu's entry by its action first, and makes its own where
// none is given.
QAccessibleInterface* MenuItemInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QAction")) {
        auto* action = qobject_cast<QAction*>(object);
        // Whether the action is checkable is tested only here, when its interface is made; state()
        // then reports it as checkable without asking again.
        if (action != nullptr && action->isCheckable()) {
            return new TCheckableMenuItemAccessible(action);
        }
    }
    return nullptr;
}

} // namespace

QString WithoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            // A doubled mark yields one "&" and its second half is skipped; a single mark is
            // dropped, also at the end of the text. "&Save && E&xit" becomes "Save & Exit".
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

void InstallMenuItemAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(MenuItemInterface);
        return true;
    }();
    (void)installed;
}

TCheckableMenuItemAccessible::TCheckableMenuItemAccessible(QAction* action) : action_(action) {}

QMenu* TCheckableMenuItemAccessible::menu() const {
    if (!action_) {
        return nullptr;
    }
    QMenu* first = nullptr;
    // An action may belong to several menus and also to widgets that are not menus, which the cast
    // passes over. The search is made afresh on each call, as the menu that shows the entry can
    // change between calls.
    for (QObject* owner : action_->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            if (menu->isVisible()) {
                return menu;
            }
            if (first == nullptr) {
                first = menu;
            }
        }
    }
    return first;
}

bool TCheckableMenuItemAccessible::isValid() const {
    // Either can go while this object lives: the QPointer turns null when the action is destroyed,
    // and the action can be removed from its last menu.
    return action_ != nullptr && menu() != nullptr;
}

QObject* TCheckableMenuItemAccessible::object() const {
    return action_;
}

QWindow* TCheckableMenuItemAccessible::window() const {
    QMenu* owner = menu();
    // The handle can be null even with an owner, as a menu has none until its native window is
    // created.
    return owner != nullptr ? owner->windowHandle() : nullptr;
}

QAccessibleInterface* TCheckableMenuItemAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* TCheckableMenuItemAccessible::parent() const {
    QMenu* owner = menu();
    return owner != nullptr ? QAccessible::queryAccessibleInterface(owner) : nullptr;
}

QAccessibleInterface* TCheckableMenuItemAccessible::child(int) const {
    return nullptr;
}

// The entry is a leaf: child(), childAt() and indexOfChild() have to agree with this zero.
int TCheckableMenuItemAccessible::childCount() const {
    return 0;
}

int TCheckableMenuItemAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString TCheckableMenuItemAccessible::text(QAccessible::Text t) const {
    if (!action_) {
        return QString();
    }
    switch (t) {
    case QAccessible::Name:
        // Qt 6.4 tells the bus that an entry is checked, not that it can be: Orca says
        // "checked" of a checked entry, nothing of one that is not, unless its name does.
        return action_->isChecked()
                   ? WithoutMnemonic(action_->text())
                   : QCoreApplication::translate("window::MenuItem", "%1, not checked")
                         .arg(WithoutMnemonic(action_->text()));
    case QAccessible::Accelerator:
        return action_->shortcut().toString(QKeySequence::NativeText);
    case QAccessible::Description:
        return action_->statusTip();
    default:
        return QString();
    }
}

void TCheckableMenuItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect TCheckableMenuItemAccessible::rect() const {
    QMenu* owner = menu();
    if (owner == nullptr) {
        return {};
    }
    // actionGeometry() is relative to the menu, while a reader expects screen coordinates, so the
    // corner is mapped and the size kept.
    const QRect at = owner->actionGeometry(action_);
    return QRect(owner->mapToGlobal(at.topLeft()), at.size());
}

QAccessible::Role TCheckableMenuItemAccessible::role() const {
    // A menu takes an entry for its child only while it is a menu item.
    return QAccessible::MenuItem;
}

QAccessible::State TCheckableMenuItemAccessible::state() const {
    QAccessible::State s;
    QMenu* owner = menu();
    // This early return guards the rest, which uses both the action and the menu without a further
    // check.
    if (!action_ || owner == nullptr) {
        s.invalid = true;
        return s;
    }
    if (!owner->isVisible() || !action_->isVisible()) {
        s.invisible = true;
    }
    if (action_->isEnabled()) {
        s.focusable = true;
    } else {
        s.disabled = true;
    }
    // Entries are not widgets and take no keyboard focus of their own; the menu's active action
    // stands for the focused one.
    if (owner->activeAction() == action_) {
        s.focused = true;
    }
    s.checkable = true;
    s.checked = action_->isChecked();
    return s;
}

void* TCheckableMenuItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    // Only the action interface is offered; a request for another kind, such as text or value,
    // gets null.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
}

QStringList TCheckableMenuItemAccessible::actionNames() const {
    return action_ && action_->isEnabled() ? QStringList{toggleAction()} : QStringList{};
}

void TCheckableMenuItemAccessible::doAction(const QString& actionName) {
    // Press is accepted besides toggle, the one name that actionNames() lists; any other name does
    // nothing.
    if (actionName != toggleAction() && actionName != pressAction()) {
        return;
    }
    // As Enter on the entry: the menu picks it, closes, and tells whoever opened it.
    if (QMenu* owner = menu(); owner != nullptr && owner->isVisible() && action_) {
        // The menu applies Enter to its active action, so this entry must be made active first, or
        // the key would go to whichever entry was active before. sendEvent() delivers the key
        // before it returns, so the event can live on the stack.
        owner->setActiveAction(action_);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(owner, &press);
    } else if (action_) {
        // With no menu on the screen there is none to close, and the action is triggered directly.
        action_->trigger();
    }
}

QStringList TCheckableMenuItemAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace window

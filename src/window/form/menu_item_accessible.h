// SPDX-License-Identifier: MIT
// What a screen reader reads of a checkable menu entry: window::TCheckableMenuItemAccessible.
//
// Qt 6.4 does not tell the accessibility bus that a menu entry can be checked, only that it is
// checked, so Orca read "Grid" alone and "Grid checked" once it is on, never "not checked".
// Every checkable entry of every menu of the program says so itself: its accessible name is
// its text while checked (Orca adds "checked") and "Grid, not checked" while not; it tells
// the bus that it is checkable too, for a Qt that passes that on. Entries that cannot be
// checked keep Qt's own interface.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>

class QAction;
class QMenu;

namespace window {

class TCheckableMenuItemAccessible : public QAccessibleInterface,
                                     public QAccessibleActionInterface {
public:
    explicit TCheckableMenuItemAccessible(QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The menu that shows the entry now (the first menu it is in while none shows it).
    QMenu* menu() const;

    QPointer<QAction> action_;
};

// The entry's text without its mnemonic marks ("&Grid" is "Grid", "&&" one "&").
QString WithoutMnemonic(const QString& text);

// Makes every checkable menu entry of the program read through TCheckableMenuItemAccessible.
// Called once the application object exists; calling it again does nothing.
void InstallMenuItemAccessibility();

} // namespace window

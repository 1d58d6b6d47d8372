/*
 * Turns bands of tools, recorded by the add* calls, into the main window's menu bar, pop-up menus
 * and one toolbar. build() must come after every band is added, because it creates the menus
 * through menuFor, which fills each band's menu once and reuses it. Every action made for a tool
 * key is kept under that key in m_actions, and each band's actions are kept in order in
 * m_bandActions for toolAt. An application-wide event filter lets Alt and a toolbar button's
 * underlined letter run that button.
 */
#include "platform/ui/CommandBar.h"

#include "platform/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace desklab {

CommandBar::CommandBar(QMainWindow* window) : QObject(window), m_window(window) {}

void CommandBar::addMenuBar(const QString& bandKey, const QList<Tool>& tools)
{
    // A later call replaces the menu-bar key that build() reads; tools given under a band key
    // already known replace that band's tools.
    m_menuBarKey = bandKey;
    m_bands.insert(bandKey, tools);
}

void CommandBar::addPopup(const QString& bandKey, const QList<Tool>& tools)
{
    m_bands.insert(bandKey, tools);
}

void CommandBar::addToolBar(const QString& bandKey, const QList<Tool>& tools)
{
    m_toolBarKey = bandKey;
    m_bands.insert(bandKey, tools);
}

QMenu* CommandBar::menuFor(const QString& bandKey)
{
    // The menu is registered before it is filled, so a band met again while filling, or opened
    // from several places, yields this one menu.
    if (QMenu* menu = m_menus.value(bandKey)) {
        return menu;
    }
    auto* menu = new QMenu(m_window);
    menu->setObjectName(bandKey);
    m_menus.insert(bandKey, menu);
    connect(menu, &QMenu::aboutToShow, this, &CommandBar::menuOpened);
    fillMenu(menu, m_bands.value(bandKey));
    return menu;
}

QAction* CommandBar::makeAction(const Tool& tool, QObject* owner)
{
    auto* action = new QAction(tool.caption, owner);
    action->setObjectName(tool.key);
    // With no tool tip the caption serves, less its access-key ampersand: "&Abrir" shows "Abrir".
    action->setToolTip(tool.toolTip.isEmpty() ? QString(tool.caption).remove(QLatin1Char('&'))
                                              : tool.toolTip);
    action->setStatusTip(tool.description);
    m_actions[tool.key].append(action);
    return action;
}

void CommandBar::fillMenu(QMenu* menu, const QList<Tool>& tools)
{
    for (const Tool& tool : tools) {
        // Separators go into the menu but not into m_bandActions, so toolAt positions count tools
        // only.
        if (tool.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action;
        if (tool.subBand.isEmpty()) {
            action = makeAction(tool, menu);
            const QString key = tool.key;
            connect(action, &QAction::triggered, this, [this, key] { emit toolClicked(key); });
            menu->addAction(action);
        } else {
            QMenu* sub = menuFor(tool.subBand);
            // Each parent gets its own holder menu carrying the sub-band's actions as they stand,
            // so the same QAction objects show in every place the sub-band opens from.
            auto* holder = new QMenu(tool.caption, menu);
            holder->setObjectName(tool.subBand + QStringLiteral("@") + menu->objectName());
            connect(holder, &QMenu::aboutToShow, this, &CommandBar::menuOpened);
            holder->addActions(sub->actions());
            action = menu->addMenu(holder);
            action->setObjectName(tool.key);
            m_actions[tool.key].append(action);
        }
        m_bandActions[menu->objectName()].append(action);
    }
}

void CommandBar::build()
{
    QMenuBar* bar = m_window->menuBar();
    bar->setObjectName(m_menuBarKey);
    for (const Tool& tool : m_bands.value(m_menuBarKey)) {
        QMenu* menu = menuFor(tool.subBand);
        menu->setTitle(tool.caption);
        QAction* action = bar->addMenu(menu);
        action->setObjectName(tool.key);
        m_actions[tool.key].append(action);
        m_bandActions[m_menuBarKey].append(action);
    }
    m_toolBar = new QToolBar(m_toolBarKey, m_window);
    m_toolBar->setObjectName(m_toolBarKey);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    for (const Tool& tool : m_bands.value(m_toolBarKey)) {
        QAction* action = makeAction(tool, m_toolBar);
        action->setIcon(pictureIcon(tool.picture));
        const QString key = tool.key;
        connect(action, &QAction::triggered, this, [this, key] { emit toolClicked(key); });
        m_toolBar->addAction(action);
        m_bandActions[m_toolBarKey].append(action);
        // "&Nuevo" gives the mnemonic Alt+N, stored as Qt::Key_N, the code a KeyPress reports;
        // when two buttons share a letter the later one keeps it.
        const QKeySequence access = QKeySequence::mnemonic(tool.caption);
        if (!access.isEmpty()) {
            m_accessKeys.insert(access[0].key(), action);
        }
    }
    m_toolBar->hide();
    // The filter sees events of every object in the application; eventFilter narrows them to this
    // window.
    qApp->installEventFilter(this);
}

QAction* CommandBar::toolBarActionForKey(const QKeyEvent* event) const
{
    if (!isToolBarVisible() || event->modifiers() != Qt::AltModifier) {
        return nullptr;
    }
    QAction* action = m_accessKeys.value(event->key());
    return action && action->isEnabled() ? action : nullptr;
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys in other windows, or while a modal dialog is open, are left alone.
    if (!widget || widget->window() != m_window || QApplication::activeModalWidget()) {
        return false;
    }
    QAction* action = toolBarActionForKey(static_cast<QKeyEvent*>(event));
    if (!action) {
        return false;
    }
    // Claiming the override keeps the menu bar's access key of the same letter from firing;
    // the key press that follows runs the button.
    event->accept();
    // Both the ShortcutOverride and the KeyPress are consumed, but only the KeyPress runs the
    // action, so one key stroke triggers it once.
    if (type == QEvent::KeyPress) {
        action->trigger();
    }
    return true;
}

QList<QAction*> CommandBar::actions(const QString& key) const { return m_actions.value(key); }

QAction* CommandBar::toolAt(const QString& bandKey, int position) const
{
    return m_bandActions.value(bandKey).value(position);
}

void CommandBar::setEnabled(const QString& key, bool enabled)
{
    for (QAction* action : m_actions.value(key)) {
        action->setEnabled(enabled);
    }
}

bool CommandBar::isEnabled(const QString& key) const
{
    const QList<QAction*> list = m_actions.value(key);
    // setEnabled switches all actions of a key together, so the first stands for them; a key with
    // no actions reads as disabled.
    return !list.isEmpty() && list.first()->isEnabled();
}

void CommandBar::setToolBarVisible(bool visible)
{
    if (m_toolBar) {
        m_toolBar->setVisible(visible);
    }
}

bool CommandBar::isToolBarVisible() const { return m_toolBar && !m_toolBar->isHidden(); }

void CommandBar::popUp(const QString& bandKey, const QString& underKey)
{
    // A band whose menu menuFor has not made is ignored.
    QMenu* menu = m_menus.value(bandKey);
    if (!menu) {
        return;
    }
    QPoint where = QCursor::pos();
    for (QAction* action : m_actions.value(underKey)) {
        // The menu opens below the bottom-left corner of the key's shown toolbar button; with
        // several shown buttons for the key, the last one is used.
        if (QWidget* button = m_toolBar ? m_toolBar->widgetForAction(action) : nullptr) {
            if (button->isVisible()) {
                where = button->mapToGlobal(QPoint(0, button->height()));
            }
        }
    }
    menu->popup(where);
}

} // namespace desklab

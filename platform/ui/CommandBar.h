#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace desklab {

// The menus and the toolbar of the main window as named bands of named tools. A tool key may
// stand in several bands (a menu item and a toolbar button); enabling or disabling a key
// affects all of them. A click on any tool is reported once, by its key.
class CommandBar : public QObject
{
    Q_OBJECT
public:
    struct Tool
    {
        QString key;
        QString caption;
        QString subBand;      // a cascading menu or drop-down opened by the tool
        bool separatorBefore = false;
        QString picture;      // toolbar picture
        QString toolTip;
        QString description;  // status bar text
    };

    explicit CommandBar(QMainWindow* window);

    // The menu bar band; pop-up bands it or other bands open; the one toolbar band.
    void addMenuBar(const QString& bandKey, const QList<Tool>& tools);
    void addPopup(const QString& bandKey, const QList<Tool>& tools);
    void addToolBar(const QString& bandKey, const QList<Tool>& tools);
    // Creates the widgets once every band is known.
    void build();

    QList<QAction*> actions(const QString& key) const;
    QAction* toolAt(const QString& bandKey, int position) const; // separators do not count
    void setEnabled(const QString& key, bool enabled);
    bool isEnabled(const QString& key) const;
    void setToolBarVisible(bool visible);
    bool isToolBarVisible() const;
    QToolBar* toolBar() const { return m_toolBar; }
    QMenu* band(const QString& bandKey) const { return m_menus.value(bandKey); }
    // Opens a pop-up band under the toolbar button of the given key (at the cursor when the
    // button is not visible).
    void popUp(const QString& bandKey, const QString& underKey = {});

signals:
    void toolClicked(const QString& key);
    void menuOpened();

protected:
    // Alt and the underlined letter of a shown, enabled toolbar button run that button, as a
    // menu's access key does; the toolbar is offered the key before the menu bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* toolBarActionForKey(const QKeyEvent* event) const;
    QMenu* menuFor(const QString& bandKey);
    QAction* makeAction(const Tool& tool, QObject* owner);
    void fillMenu(QMenu* menu, const QList<Tool>& tools);

    QMainWindow* m_window;
    QString m_menuBarKey;
    QString m_toolBarKey;
    QHash<QString, QList<Tool>> m_bands;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QList<QAction*>> m_actions;
    QHash<QString, QList<QAction*>> m_bandActions;
    QToolBar* m_toolBar = nullptr;
    QHash<int, QAction*> m_accessKeys; // Qt key of the underlined letter -> toolbar action
};

} // namespace desklab

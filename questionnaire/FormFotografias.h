#pragma once

#include "answers/Photos.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace desklab {

class AnswersSession;

// "Fotografías": the photographs of one workstation as thumbnails, those of the item being
// answered first. Photographs are added from files, from the clipboard or by dropping files
// on the window (tied to that item when there is one), opened full size on a double-click,
// captioned, removed after a question whose default is No, and extracted to a folder. Every
// change is written to the file at once, one transaction each.
class FormFotografias : public QDialog
{
    Q_OBJECT
public:
    // `numero` is the item being answered, empty when the window is opened from the register.
    FormFotografias(AnswersSession& session, const QString& grupo, const QString& numP,
                    const QString& title, const QString& numero, QWidget* parent);

    // Reads the photographs again and shows their thumbnails; false with an error shown.
    bool reload();
    // Adds image files (JPEG or PNG); all of them or, with a message, none.
    void addFiles(const QStringList& paths);
    // Adds the picture of the clipboard.
    void addFromClipboard();
    // Opens the selected photograph full size.
    void openSelected();
    void removeSelected();
    void saveCaption();
    void extractAll();
    int count() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    QHBoxLayout* buildCaptionRow();
    QPushButton* addButton(const QString& text, const QString& name);
    void store(const QList<PreparedPhoto>& photos);
    void selectionChanged();
    const PhotoInfo* selected() const;
    const QString* user() const;

    AnswersSession& m_session;
    QString m_grupo;
    QString m_numP;
    QString m_numero;
    QString m_user;
    QList<PhotoInfo> m_photos;

    QLabel* m_header = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_caption = nullptr;
    QList<QPushButton*> m_needSelection;
};

// Opens the window for the session's current workstation.
void showFormFotografias(AnswersSession& session, const QString& numero, QWidget* parent);

} // namespace desklab

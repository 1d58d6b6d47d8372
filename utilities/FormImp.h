#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace desklab {

class MainWindowAccess;

// "Importar archivo desklab": turns a version-1 file into a new answers file protected by
// the password typed twice. The first records' names are shown before importing, read with
// the chosen code page ("Juego de caracteres"). The new file is not opened; the main window keeps
// its own.
class FormImp : public QDialog
{
    Q_OBJECT
public:
    explicit FormImp(MainWindowAccess* main, QWidget* parent = nullptr);
    // The version-1 file to import, as if chosen with its button (a file opened from outside).
    void setOldFile(const QString& path);

private:
    void chooseOld();
    void chooseNew();
    void onAccept();
    bool runImport(const QString& password);
    QWidget* codePageBox();
    QGroupBox* newFileBox();
    // The first records' names read with the chosen code page, and what "Automático" chose.
    void updatePreview();
    int chosenCodePage() const;

    MainWindowAccess* m_main;
    QLabel* m_old;
    QLabel* m_new;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QComboBox* m_codePage = nullptr;
    QLabel* m_guess = nullptr;
    QListWidget* m_preview = nullptr;
};

void showFormImp(MainWindowAccess* main, const QString& oldFile = {});

} // namespace desklab

#pragma once

#include "utilities/Progress.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace desklab {

class MainWindowAccess;

// What the two export windows share: the frame " Archivo de destino: " with the path label
// and the button that opens the file dialog, the dialog shown as soon as the window opens
// (cancelling that first one closes the window), and the run of an export with the
// replace question, the hourglass, the progress dialog, the failure message and the
// confirmation of what was written.
class ExportForm : public QDialog
{
    Q_OBJECT
public:
    ExportForm(MainWindowAccess* main, const QString& caption, const QString& filter,
               const QString& proposedName, QWidget* parent);

    QString chosenPath() const { return m_path; }
    QString fileTitle() const { return m_fileTitle; }

protected:
    void showEvent(QShowEvent* event) override;
    QGroupBox* frame() const { return m_frame; }
    QGridLayout* frameGrid() const { return m_frameGrid; }
    // Adds the frame and the button row; the subclass has filled the frame by then.
    void finishLayout();
    virtual void onAccept() = 0;
    // Refuses the open answers file and its key file as destination, asks before replacing
    // any other existing file, then writes it; true when the window may close. A failure is
    // shown and keeps the window open.
    bool runExport(const std::function<Outcome(const Progress&)>& write);
    MainWindowAccess* main() const { return m_main; }
    // Where an export counts the characters it could not write as they are; the
    // confirmation says how many.
    int* replacedCounter() { return &m_replaced; }

private:
    void chooseFile();
    // Whether path names the open answers file or its key file (same device and inode).
    bool isOpenFileOrKey(const QString& path) const;
    QString proposedPath() const;

    MainWindowAccess* m_main;
    QString m_filter;
    QString m_proposedName;
    QString m_path;
    QString m_fileTitle;
    bool m_noFileChosen = true;
    bool m_shown = false;
    int m_replaced = 0;
    QGroupBox* m_frame;
    QGridLayout* m_frameGrid;
    QLabel* m_pathLabel;
};

} // namespace desklab

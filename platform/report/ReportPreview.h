#pragma once

#include "platform/report/PagedDocument.h"
#include "platform/report/ReportRenderer.h"

#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QMargins>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QScrollArea;
class QTimer;
class QToolBar;

namespace desklab {

// The modal preview every report is shown in: the pages one at a time, page navigation, zoom,
// printing and export to PDF. The window takes the rectangle it is given (the desktop's work
// area) and the report's caption as its title.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    // Raised when an action of the window cannot be carried out: no printer installed, a
    // printer that fails, a PDF file that cannot be written.
    static constexpr int ErrorOptionUnavailable = 8506;

    // Called with every error of the window. It answers true when it has dealt with the error
    // and the window's own message (the description as an error message) must not be shown.
    using ErrorHook = std::function<bool(int number, const QString& description)>;

    ReportPreview(const ReportDefinition& definition, const ReportData& data, const QRect& workArea,
                  QWidget* parent = nullptr);
    // A document of several reports (a book), shown with a list of its parts beside the page;
    // the preview takes it over.
    ReportPreview(std::unique_ptr<PagedDocument> document, const QString& name,
                  const QString& caption, const QRect& workArea, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The hook every report installs unless told otherwise: error 8506 shows the information
    // "Opción no disponible", with the reason on a second line, instead of the window's own
    // message.
    static bool standardErrorHook(int number, const QString& description);
    // The purpose under which the folder of the last PDF of an answers file is remembered.
    static QString pdfFolderPurpose(const QString& answersFile);
    void setErrorHook(ErrorHook hook);
    // Where "Exportar a PDF" starts when no PDF of this answers file was exported before (the
    // answers file's folder) and the name it proposes ("Resumen grupo 1 puesto 7"); the
    // report's title serves when no name is given. The folder of the last PDF is remembered
    // for each answers file, so the reports of one file are not proposed in another's folder.
    void setPdfSuggestion(const QString& folder, const QString& name,
                          const QString& answersFile = {});

    const ReportRenderer& renderer() const { return m_renderer; }
    PagedDocument& document() { return *m_document; }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }     // 1.0 shows the page at its real size

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void zoomToWidth();
    void zoomToPage();
    void zoomToActualSize();
    void printReport();
    void exportPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    enum class FitMode
    {
        None,
        Width,
        Page
    };

    void setUp(const QString& name, const QString& caption, const QRect& workArea);
    void buildWindow(const QRect& workArea);
    QToolBar* buildToolBar();
    void addNavigationCommands(QToolBar* bar);
    void addZoomCommands(QToolBar* bar);
    void addOutputCommands(QToolBar* bar);
    void buildPageArea();
    void layOutWindow(QToolBar* bar);
    QWidget* buildPartList();
    void showPartOf(int page);
    void fitFrameIntoWorkArea();
    QAction* addCommand(QToolBar* bar, const QString& objectName, const QString& text,
                        const QIcon& icon, const QList<QKeySequence>& keys,
                        void (ReportPreview::*slot)());
    QLabel* addLabel(QToolBar* bar, const QString& objectName, const QString& widest);
    static void showIconOnly(QToolBar* bar, QAction* action);
    void showPage(int page);
    void updateNavigation();
    void layOutMore();
    void setZoom(double zoom, FitMode mode);
    void applyFitMode();
    double pixelsPerTwip() const;
    void raiseError(int number, const QString& description);
    QString suggestedPdfPath() const;

    ReportRenderer m_renderer;
    std::unique_ptr<PagedDocument> m_document; // the renderer's, or a book of several reports
    QListWidget* m_parts = nullptr;
    ErrorHook m_errorHook;
    QString m_pdfFolder;
    QString m_pdfName;
    QString m_pdfPurpose = QStringLiteral("pdf");
    QRect m_workArea;
    bool m_placed = false;
    QMargins m_fittedBorder;
    int m_page = 0;
    double m_zoom = 1.0;
    FitMode m_fitMode = FitMode::Width;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pageView = nullptr;
    QLabel* m_pageLabel = nullptr;
    QTimer* m_layout = nullptr; // lays out the rest of a long report in steps
    QLabel* m_zoomLabel = nullptr;
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};

} // namespace desklab

/*
 * Shows a paged document in a modal dialog, one page at a time. A tool bar moves between pages,
 * zooms, prints and exports to PDF, and a list of parts appears when the document has several.
 * Pages come either from a ReportRenderer built over a definition and its rows or from a document
 * the caller supplies, and every command goes through the PagedDocument interface. Showing a page
 * lays out only up to fifty pages past it, and a zero-interval timer keeps laying out more until
 * the document reports it is complete. Print and export failures reach an error hook before any
 * generic message.
 */
#include "platform/report/ReportPreview.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace desklab {

namespace {

// Used with the screen's logical DPI to turn page twips into pixels.
constexpr double TwipsPerInch = 1440.0;
// Each zoom step multiplies or divides by 1.25: from 100 %, one step in is 125 % and two steps are
// 156 %.
constexpr double ZoomStep = 1.25;
constexpr double MinimumZoom = 0.1;
constexpr double MaximumZoom = 8.0;
constexpr int PageMargin = 12; // pixels of grey around the page
// Pages are laid out this far ahead of the page shown; the rest of a long report is laid out
// in steps of this size while the window waits for the user, so that it opens on its first
// page at once and stays responsive.
constexpr int PagesAhead = 50;

// The sheet of paper inside the scroll area: one page of the report, drawn at the preview's
// scale, with a grey margin around it.
class PageView : public QWidget
{
public:
    // The view holds a reference, so the document must outlive it.
    explicit PageView(PagedDocument& document) : m_document(document) {}

    void setPage(int page, double pixelsPerTwip)
    {
        m_page = page;
        m_scale = pixelsPerTwip;
        const QSize twips = m_document.pageSizeTwips(page);
        // An A4 page of 11906 twips at 96 DPI and zoom 1 scales by 96/1440 to 794 pixels wide; the
        // widget then adds 12 pixels on each side.
        m_sheet = QSize(qRound(twips.width() * m_scale), qRound(twips.height() * m_scale));
        resize(m_sheet + QSize(2 * PageMargin, 2 * PageMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect sheet(QPoint(PageMargin, PageMargin), m_sheet);
        // A translucent copy offset by 3 pixels is painted before the sheet and shows as a shadow
        // on its right and bottom.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(sheet, Qt::white);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setClipRect(sheet);
        // After the clip, the translate and scale let the document paint in twips from the sheet's
        // corner.
        painter.translate(sheet.topLeft());
        painter.scale(m_scale, m_scale);
        m_document.paintPage(&painter, m_page);
    }

private:
    PagedDocument& m_document;
    int m_page = 0;
    double m_scale = 1.0;
    QSize m_sheet;
};

// Builds the tool tip's key list, e.g. "Home, Ctrl+Home", in the platform's own key names.
QString shortcutText(const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys) {
        texts << key.toString(QKeySequence::NativeText);
    }
    return texts.join(QStringLiteral(", "));
}

} // namespace

ReportPreview::ReportPreview(const ReportDefinition& definition, const ReportData& data,
                             const QRect& workArea, QWidget* parent)
    : QDialog(parent), m_renderer(definition, data),
      m_document(std::make_unique<RendererDocument>(m_renderer)), m_errorHook(&standardErrorHook)
{
    setUp(definition.name, definition.caption, workArea);
}

ReportPreview::ReportPreview(std::unique_ptr<PagedDocument> document, const QString& name,
                             const QString& caption, const QRect& workArea, QWidget* parent)
    : QDialog(parent), m_renderer(ReportDefinition(), ReportData()),
      m_document(std::move(document)), m_errorHook(&standardErrorHook)
{
    setUp(name, caption, workArea);
}

void ReportPreview::setUp(const QString& name, const QString& caption, const QRect& workArea)
{
    setObjectName(name.isEmpty() ? QStringLiteral("ReportPreview") : name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildWindow(workArea);
    // The timer must exist before showPage, because its navigation update starts or stops it.
    m_layout = new QTimer(this);
    m_layout->setInterval(0);
    connect(m_layout, &QTimer::timeout, this, &ReportPreview::layOutMore);
    showPage(0);
    // Setting the width mode here makes the scroll area's first resize fit the page's width.
    setZoom(1.0, FitMode::Width); // the first resize of the window fits the page's width
}

ReportPreview::~ReportPreview() = default;

bool ReportPreview::standardErrorHook(int number, const QString& description)
{
    // Only the no-printer error is handled here: it shows an information message and returns true,
    // so raiseError adds nothing more.
    if (number != ErrorOptionUnavailable) {
        return false;
    }
    QString text = ModMsg::NoPrinterTitle;
    if (!description.isEmpty()) {
        text += QLatin1Char('\n') + description;
    }
    ModMsg::ShowInfo(text);
    return true;
}

void ReportPreview::setErrorHook(ErrorHook hook)
{
    // With an empty hook, every error goes to the plain error message.
    m_errorHook = std::move(hook);
}

void ReportPreview::setPdfSuggestion(const QString& folder, const QString& name,
                                     const QString& answersFile)
{
    m_pdfFolder = folder;
    m_pdfName = name;
    m_pdfPurpose = pdfFolderPurpose(answersFile);
}

// The remembered folder's key for one answers file: a digest of its full path, which keeps
// the settings' keys short and free of separators.
QString ReportPreview::pdfFolderPurpose(const QString& answersFile)
{
    // Without an answers file, every report shares one remembered folder.
    if (answersFile.isEmpty()) {
        return QStringLiteral("pdf");
    }
    const QByteArray path = QFileInfo(answersFile).absoluteFilePath().toUtf8();
    // The SHA-1 digest gives "pdf-" followed by 40 hex digits.
    return QStringLiteral("pdf-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

// Every command is an action of the window, so that its keys work wherever the focus is, shown
// as a tool bar button that carries the control's name.
QAction* ReportPreview::addCommand(QToolBar* bar, const QString& objectName, const QString& text,
                                   const QIcon& icon, const QList<QKeySequence>& keys,
                                   void (ReportPreview::*slot)())
{
    auto* action = new QAction(icon, text, this);
    // The action's name drops the button's three-letter prefix: BtnPrimera gives AccPrimera.
    action->setObjectName(QStringLiteral("Acc") + objectName.mid(3));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(keys.isEmpty() ? text
                                      : QStringLiteral("%1 (%2)").arg(text, shortcutText(keys)));
    connect(action, &QAction::triggered, this, slot);
    // Adding the action to the dialog as well keeps its shortcuts active wherever the focus is in
    // the window.
    addAction(action);
    bar->addAction(action);
    QWidget* button = bar->widgetForAction(action);
    button->setObjectName(objectName);
    // Buttons take focus only by Tab, so clicking one leaves the focus on the page area.
    button->setFocusPolicy(Qt::TabFocus);
    return action;
}

// Buttons whose picture says it all show only the picture; the tool tip names them.
void ReportPreview::showIconOnly(QToolBar* bar, QAction* action)
{
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

QLabel* ReportPreview::addLabel(QToolBar* bar, const QString& objectName, const QString& widest)
{
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    // Sized for the widest text it will show plus 12 pixels, so the tool bar does not shift as the
    // numbers change.
    label->setMinimumWidth(fontMetrics().horizontalAdvance(widest) + 12);
    bar->addWidget(label);
    return label;
}

void ReportPreview::buildWindow(const QRect& workArea)
{
    QToolBar* bar = buildToolBar();
    buildPageArea();
    layOutWindow(bar);

    // An invalid work area means the screen's available area.
    m_workArea = workArea.isValid() ? workArea : screen()->availableGeometry();
    setGeometry(m_workArea);
    // The focus starts on the scroll area so that the arrow keys scroll the page.
    m_scroll->setFocus();
}

QToolBar* ReportPreview::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarVistaPrevia"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addNavigationCommands(bar);
    bar->addSeparator();
    addZoomCommands(bar);
    bar->addSeparator();
    addOutputCommands(bar);
    return bar;
}

void ReportPreview::addNavigationCommands(QToolBar* bar)
{
    QStyle* s = style();
    m_first = addCommand(bar, QStringLiteral("BtnPrimera"), QStringLiteral("Primera"),
                         s->standardIcon(QStyle::SP_MediaSkipBackward),
                         {Qt::Key_Home, Qt::CTRL | Qt::Key_Home}, &ReportPreview::firstPage);
    m_previous = addCommand(bar, QStringLiteral("BtnAnterior"), QStringLiteral("Anterior"),
                            s->standardIcon(QStyle::SP_ArrowLeft), {Qt::Key_PageUp},
                            &ReportPreview::previousPage);
    m_pageLabel = addLabel(bar, QStringLiteral("LblPagina"), QStringLiteral("Página 888 de 888"));
    m_next = addCommand(bar, QStringLiteral("BtnSiguiente"), QStringLiteral("Siguiente"),
                        s->standardIcon(QStyle::SP_ArrowRight), {Qt::Key_PageDown},
                        &ReportPreview::nextPage);
    m_last = addCommand(bar, QStringLiteral("BtnUltima"), QStringLiteral("Última"),
                        s->standardIcon(QStyle::SP_MediaSkipForward),
                        {Qt::Key_End, Qt::CTRL | Qt::Key_End}, &ReportPreview::lastPage);
    for (QAction* navigation : {m_first, m_previous, m_next, m_last}) {
        showIconOnly(bar, navigation);
    }
}

void ReportPreview::addZoomCommands(QToolBar* bar)
{
    QAction* zoomOutAction =
        addCommand(bar, QStringLiteral("BtnReducir"), QStringLiteral("Reducir"),
                   QIcon::fromTheme(QStringLiteral("zoom-out")),
                   {Qt::Key_Minus, QKeySequence(QKeySequence::ZoomOut)}, &ReportPreview::zoomOut);
    // The button shows this short text beside the icon, while the tool tip keeps the full name.
    zoomOutAction->setIconText(QStringLiteral("−"));
    m_zoomLabel = addLabel(bar, QStringLiteral("LblZoom"), QStringLiteral("888 %"));
    QAction* zoomInAction =
        addCommand(bar, QStringLiteral("BtnAmpliar"), QStringLiteral("Ampliar"),
                   QIcon::fromTheme(QStringLiteral("zoom-in")),
                   {Qt::Key_Plus, QKeySequence(QKeySequence::ZoomIn)}, &ReportPreview::zoomIn);
    zoomInAction->setIconText(QStringLiteral("+"));
    addCommand(bar, QStringLiteral("BtnAjustarAncho"), QStringLiteral("Ajustar al ancho"),
               QIcon::fromTheme(QStringLiteral("zoom-fit-width")), {Qt::CTRL | Qt::Key_2},
               &ReportPreview::zoomToWidth)
        ->setIconText(QStringLiteral("Ancho"));
    addCommand(bar, QStringLiteral("BtnPaginaCompleta"), QStringLiteral("Página completa"),
               QIcon::fromTheme(QStringLiteral("zoom-fit-best")), {Qt::CTRL | Qt::Key_3},
               &ReportPreview::zoomToPage)
        ->setIconText(QStringLiteral("Página entera"));
    addCommand(bar, QStringLiteral("BtnTamanoReal"), QStringLiteral("100 %"),
               QIcon::fromTheme(QStringLiteral("zoom-original")), {Qt::CTRL | Qt::Key_1},
               &ReportPreview::zoomToActualSize);
}

void ReportPreview::addOutputCommands(QToolBar* bar)
{
    QStyle* s = style();
    addCommand(bar, QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"),
               QIcon::fromTheme(QStringLiteral("document-print")),
               {QKeySequence(QKeySequence::Print)}, &ReportPreview::printReport);
    addCommand(bar, QStringLiteral("BtnPdf"), QStringLiteral("Exportar a PDF"),
               s->standardIcon(QStyle::SP_DialogSaveButton), {Qt::CTRL | Qt::Key_E},
               &ReportPreview::exportPdf);
    // Closing rejects the dialog and has no shortcut of its own.
    addCommand(bar, QStringLiteral("BtnCerrar"), QStringLiteral("Cerrar"),
               s->standardIcon(QStyle::SP_DialogCloseButton), {}, &ReportPreview::reject);
}

void ReportPreview::buildPageArea()
{
    m_pageView = new PageView(*m_document);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrPagina"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_pageView);
    // Resizes of the viewport are caught in eventFilter to refit the zoom.
    m_scroll->viewport()->installEventFilter(this);
}

void ReportPreview::layOutWindow(QToolBar* bar)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(bar);
    // Without parts, the page area takes the whole width.
    if (QWidget* parts = buildPartList()) {
        auto* row = new QHBoxLayout;
        row->addWidget(parts);
        row->addWidget(m_scroll, 1);
        layout->addLayout(row, 1);
    } else {
        layout->addWidget(m_scroll, 1);
    }
}

// The window's frame, title bar included, covers the work area. The frame's size is known
// only once the window manager has framed the window, which may be after the first show:
// the client area is fitted at the show and again when the frame turns out different.
void ReportPreview::fitFrameIntoWorkArea()
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // A frame whose top is 30 pixels above the client area gives a top border of 30.
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    // Returns when the window is placed and the border is unchanged, so the move caused by this
    // setGeometry does not fit the window again.
    if (m_placed && border == m_fittedBorder) {
        return;
    }
    m_placed = true;
    m_fittedBorder = border;
    // Removing the border from the work area makes the frame, not the client area, fill it.
    setGeometry(m_workArea.marginsRemoved(border));
}

// A document of several reports lists them beside the page: each entry shows where its report
// starts, and choosing one goes there.
QWidget* ReportPreview::buildPartList()
{
    const QList<PagedDocument::Part> parts = m_document->parts();
    if (parts.isEmpty()) {
        return nullptr;
    }
    m_parts = new QListWidget(this);
    m_parts->setObjectName(QStringLiteral("LstPartes"));
    for (const PagedDocument::Part& part : parts) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (pág. %2)").arg(part.title).arg(part.firstPage + 1), m_parts);
        item->setData(Qt::UserRole, part.firstPage);
    }
    // The list is at least 220 pixels wide, or wider if the widest entry plus 30 needs more.
    m_parts->setMaximumWidth(qMax(220, m_parts->sizeHintForColumn(0) + 30));
    // Both activating an entry and a single click open its part.
    connect(m_parts, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toInt()); });
    connect(m_parts, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toInt()); });
    return m_parts;
}

// Keeps the entry of the report that holds the shown page selected in the list of parts.
void ReportPreview::showPartOf(int page)
{
    if (!m_parts) {
        return;
    }
    int row = 0;
    for (int i = 0; i < m_parts->count(); ++i) {
        // Takes the last entry starting at or before the page: with parts starting at 0, 5 and 12,
        // page 7 selects the second.
        if (m_parts->item(i)->data(Qt::UserRole).toInt() <= page) {
            row = i;
        }
    }
    // Signals are blocked so that selecting the entry is not taken as the user's choice.
    const QSignalBlocker block(m_parts);
    m_parts->setCurrentRow(row);
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitFrameIntoWorkArea();
}

void ReportPreview::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // After the first placement, each move re-checks the frame unless the window is maximized.
    if (m_placed && !isMaximized()) {
        fitFrameIntoWorkArea();
    }
}

double ReportPreview::pixelsPerTwip() const
{
    // At 96 DPI and zoom 1, one twip is 1/15 pixel.
    return m_zoom * logicalDpiX() / TwipsPerInch;
}

void ReportPreview::showPage(int page)
{
    // Pages are laid out up to fifty past the wanted one; the page is then clamped into the count
    // known so far.
    const int known = m_document->layOutPages(qMax(0, page) + PagesAhead);
    m_page = qBound(0, page, known - 1);
    updateNavigation();
    showPartOf(m_page);
    static_cast<PageView*>(m_pageView)->setPage(m_page, pixelsPerTwip());
    // Each newly shown page opens at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

// While the report is still being laid out the page count shows what is known so far.
void ReportPreview::updateNavigation()
{
    const bool complete = m_document->laidOut();
    const int known = m_document->pagesLaidOut();
    // A "+" after the count, as in "Página 3 de 50+", marks a count that may still grow.
    m_pageLabel->setText(complete ? QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(known)
                                  : QStringLiteral("Página %1 de %2+").arg(m_page + 1).arg(known));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    // While layout is incomplete, next and last stay enabled because more pages may follow.
    const bool more = !complete || m_page < known - 1;
    m_next->setEnabled(more);
    m_last->setEnabled(more);
    // The timer runs only while pages remain to lay out; with interval 0 it fires each time the
    // event loop has no other events to handle.
    if (complete) {
        m_layout->stop();
    } else if (!m_layout->isActive()) {
        m_layout->start();
    }
}

void ReportPreview::layOutMore()
{
    // Each tick lays out fifty more pages.
    m_document->layOutPages(m_document->pagesLaidOut() + PagesAhead);
    updateNavigation();
}

void ReportPreview::firstPage()
{
    showPage(0);
}
void ReportPreview::previousPage()
{
    showPage(m_page - 1);
}
void ReportPreview::nextPage()
{
    showPage(m_page + 1);
}
void ReportPreview::lastPage()
{
    int last = 0;
    {
        // The wait cursor lasts only while the page count is taken and is gone before the page is
        // shown.
        WaitCursor wait;
        last = m_document->pageCount() - 1;
    }
    showPage(last);
}

void ReportPreview::setZoom(double zoom, FitMode mode)
{
    m_fitMode = mode;
    // The zoom stays between 10 % and 800 %, so zooming in from 800 % stays at 800 %.
    m_zoom = qBound(MinimumZoom, zoom, MaximumZoom);
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
    // Resizing the page view at the new scale also repaints it.
    static_cast<PageView*>(m_pageView)->setPage(m_page, pixelsPerTwip());
}

void ReportPreview::zoomIn()
{
    // An explicit zoom turns fitting off, so later resizes keep the chosen zoom.
    setZoom(m_zoom * ZoomStep, FitMode::None);
}
void ReportPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep, FitMode::None);
}
void ReportPreview::zoomToActualSize()
{
    setZoom(1.0, FitMode::None);
}

void ReportPreview::zoomToWidth()
{
    // The mode is stored so that later viewport resizes fit the page again.
    m_fitMode = FitMode::Width;
    applyFitMode();
}

void ReportPreview::zoomToPage()
{
    m_fitMode = FitMode::Page;
    applyFitMode();
}

// Fitting measures the scroll area without its scroll bars; fitting the width leaves room for
// the vertical bar, which a page taller than the window will show.
void ReportPreview::applyFitMode()
{
    if (m_fitMode == FitMode::None) {
        return;
    }
    const QSize room = m_scroll->maximumViewportSize();
    const QSize page = m_document->pageSizeTwips(m_page);
    const double atFullSize = logicalDpiX() / TwipsPerInch;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For example, a viewport 900 pixels wide with a 16-pixel scroll bar, at 96 DPI, fits an
    // 11906-twip page (793.7 pixels) at (900 - 16 - 24) / 793.7, about 108 %.
    const double byWidth =
        (room.width() - scrollBar - 2.0 * PageMargin) / (page.width() * atFullSize);
    if (m_fitMode == FitMode::Width) {
        setZoom(byWidth, FitMode::Width);
        return;
    }
    // A whole page needs no vertical bar, so its width fit uses all the room; the smaller of the
    // width and height fits keeps the entire page visible.
    const double byWidthAlone = (room.width() - 2.0 * PageMargin) / (page.width() * atFullSize);
    const double byHeight = (room.height() - 2.0 * PageMargin) / (page.height() * atFullSize);
    setZoom(qMin(byWidthAlone, byHeight), FitMode::Page);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // Any viewport resize refits under the current mode, and the event is still passed on.
        applyFitMode();
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::raiseError(int number, const QString& description)
{
    // The hook sees the error first; when it reports the error handled, no further message
    // appears.
    if (m_errorHook && m_errorHook(number, description)) {
        return;
    }
    ModMsg::ShowError(description);
}

void ReportPreview::printReport()
{
    // Without any printer, the print dialog is never shown.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        raiseError(ErrorOptionUnavailable, ModMsg::NoPrinterReason);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Full-page mode puts the document's coordinates at the paper's edge, and the paper starts as
    // the shown page's layout.
    printer.setFullPage(true);
    printer.setPageLayout(m_document->pageLayout(m_page));
    if (!DialogService::printDialog(this, &printer)) {
        return;
    }
    int from = 0;
    int to = m_document->pageCount() - 1;
    // Printer pages count from 1 and the document's from 0: a range of 2 to 4 prints pages 1 to 3,
    // a missing end prints to the last page, and any other choice prints everything.
    if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    } else if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = printer.toPage() > 0 ? printer.toPage() - 1 : to;
    }
    QString error;
    bool printed = false;
    {
        WaitCursor wait;
        printed = m_document->render(&printer, from, to, &error);
    }
    if (!printed) {
        // The renderer's message reaches the hook under the same no-printer number.
        raiseError(ErrorOptionUnavailable, error);
    }
}

// The folder of the last PDF exported from this answers file, else the one the report suggests,
// else the user's documents; the name the report suggests, else its title.
QString ReportPreview::suggestedPdfPath() const
{
    // simplified collapses the name's white space, and characters no file name may hold become
    // underscores, so "Ventas 1/2" gives "Ventas 1_2".
    QString name = (m_pdfName.isEmpty() ? windowTitle() : m_pdfName).simplified();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name) {
        if (forbidden.contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // A name left empty falls back to "informe".
    if (name.isEmpty()) {
        name = QStringLiteral("informe");
    }
    QString folder = DialogService::lastFolder(m_pdfPurpose);
    if (folder.isEmpty()) {
        folder = QFileInfo(m_pdfFolder).isDir()
                     ? m_pdfFolder
                     : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

void ReportPreview::exportPdf()
{
    QString path = DialogService::fileName(this, DialogService::FileMode::Save,
                                           QStringLiteral("Exportar a PDF"), suggestedPdfPath(),
                                           QStringLiteral("Documento PDF|*.pdf"));
    // An empty path ends the export without writing anything.
    if (path.isEmpty()) {
        return;
    }
    // A name typed without a suffix gets ".pdf".
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = m_document->writePdf(path, &error);
    }
    if (!written) {
        raiseError(ErrorOptionUnavailable, error);
        return;
    }
    // The folder is remembered only after a successful write, under this answers file's key.
    DialogService::rememberFolder(m_pdfPurpose, path);
}

} // namespace desklab

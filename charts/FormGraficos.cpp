/*
 * The chart window's dialog. A button chooses a chart kind. showChart asks once for a group, which
 * stays in m_group, and countChart reads the catalogue and counts that group through ModGra.
 * setChart then rebuilds the QChart from the resulting ChartData and keeps it in m_data. Printing,
 * saving and copying never count again: they hand m_data to ChartPainter, so they always give the
 * chart last shown. runFormGraficos opens the window only when the session has workstations, and
 * it counts the first chart before exec.
 */
#include "charts/FormGraficos.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "charts/ChartPainter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Pictures.h"
#include "platform/ui/WaitCursor.h"
#include "questionnaire/Catalogue.h"
#include "results/FormGrupo.h"
#include "results/Evolution.h"
#include "results/GroupChoice.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace desklab {

namespace {

// The chart on the window's design is 9495 x 5655 twips and the buttons 1095 x 495.
constexpr QSize ChartDesignSize(633, 377);
// At 15 twips to a pixel, 9495 / 15 = 633 and 5655 / 15 = 377 for the chart, and 1095 / 15 = 73
// and 495 / 15 = 33 for a button.
constexpr QSize ButtonDesignSize(73, 33);

// An error the counting does not expect is reported as the command dispatcher reports one.
void showEngineError(const DbError& error)
{
    // The message is a leading blank, then the error's number, then its description, shown as one
    // plain warning.
    ModMsg::ShowPlain(QStringLiteral(" %1 %2").arg(error.number).arg(error.description),
                      MsgIcon::Warning);
}

// A label of several words breaks at the blank nearest its middle.
QString twoLines(const QString& label)
{
    // best holds the index of the chosen blank, and stays -1 while none is found.
    qsizetype best = -1;
    for (qsizetype at = label.indexOf(QLatin1Char(' ')); at >= 0;
         at = label.indexOf(QLatin1Char(' '), at + 1)) {
        // The blank closest to half the length wins, and the strict comparison keeps the first of
        // two equally near. For "Entorno de trabajo" (18 characters, blanks at 7 and 10) the
        // distances are 4 and 2, so it becomes "Entorno de" over "trabajo".
        if (best < 0 || qAbs(label.size() - 2 * at) < qAbs(label.size() - 2 * best)) {
            best = at;
        }
    }
    // A single word stays on one line.
    if (best < 0) {
        return label.toHtmlEscaped();
    }
    // Each half is escaped so that only the inserted break is read as markup.
    return label.left(best).toHtmlEscaped() + QStringLiteral("<br>") +
           label.mid(best + 1).toHtmlEscaped();
}

} // namespace

FormGraficos::FormGraficos(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormGraficos"));
    setWindowTitle(QStringLiteral("Gráficos"));
    // The window keeps only its title bar and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setWindowIcon(windowIcon());
    setModal(true);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // With animation off, a new chart appears at once when the buttons switch charts.
    chart->setAnimationOptions(QChart::NoAnimation);
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("MSChart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(ChartDesignSize);
    m_view->setFocusPolicy(Qt::StrongFocus);

    const QStringList captions = {"&Porcentajes", "&Equipo",       "&Mobiliario", "&Entorno",
                                  "&Programas",   "&Organización", "&Imprimir",   "&Salir"};
    // Buttons enter m_buttons in this order, so m_buttons[0] to [7] are CSCmdBtn1 to CSCmdBtn8,
    // and the connections below rely on it.
    for (int i = 0; i < captions.size(); ++i) {
        addButton(QStringLiteral("CSCmdBtn%1").arg(i + 1), captions[i]);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &FormGraficos::ShowPercentChart);
    // Buttons two to six carry section numbers 1 to 5, which ShowSectionChart turns into the
    // matching chart kind.
    for (int section = 1; section <= 5; ++section) {
        connect(m_buttons[section], &QPushButton::clicked, this,
                [this, section] { ShowSectionChart(section); });
    }
    connect(m_buttons[6], &QPushButton::clicked, this, &FormGraficos::print);
    connect(m_buttons[7], &QPushButton::clicked, this, &FormGraficos::reject);
    // The evolution button lands at index 8; addActions then appends three more.
    QPushButton* evolution =
        addButton(QStringLiteral("CmdEvolucion"), QStringLiteral("E&volución"));
    connect(evolution, &QPushButton::clicked, this, &FormGraficos::ShowEvolutionChart);
    addActions();
    layOut();
    // Until a count replaces it, the window shows an empty chart that has only the percentage
    // title.
    setChart(ModGra::initialChart());
}

// Changing the group, saving and copying have buttons of their own; saving and copying are
// also on the chart's context menu and the keyboard.
void FormGraficos::addActions()
{
    connect(addButton(QStringLiteral("CmdGrupo"), QStringLiteral("Cambiar g&rupo…")),
            &QPushButton::clicked, this, &FormGraficos::changeGroup);
    connect(addButton(QStringLiteral("CmdGuardar"), QStringLiteral("&Guardar gráfico…")),
            &QPushButton::clicked, this, &FormGraficos::saveAs);
    connect(addButton(QStringLiteral("CmdCopiar"), QStringLiteral("&Copiar")),
            &QPushButton::clicked, this, &FormGraficos::copy);
    // Parented to the view, the two actions become its context menu through the ActionsContextMenu
    // policy set at the end.
    auto* save = new QAction(QStringLiteral("&Guardar gráfico…"), m_view);
    save->setObjectName(QStringLiteral("ActGuardar"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &FormGraficos::saveAs);
    auto* copyAction = new QAction(QStringLiteral("&Copiar"), m_view);
    copyAction->setObjectName(QStringLiteral("ActCopiar"));
    copyAction->setShortcut(QKeySequence::Copy);
    connect(copyAction, &QAction::triggered, this, &FormGraficos::copy);
    m_view->addActions({save, copyAction});
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QPushButton* FormGraficos::addButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setMinimumSize(ButtonDesignSize);
    // With autoDefault off, no button becomes the dialog's default, so Enter presses none of them.
    button->setAutoDefault(false);
    // m_buttons records every button in creation order, and the constructor's indices depend on
    // it.
    m_buttons << button;
    return button;
}

void FormGraficos::layOut()
{
    // Under the chart, the buttons that choose the chart in a row from its left edge; below
    // them the buttons that act on the chart shown, and "Salir" apart at the right. Two rows
    // keep every caption whole on a narrow screen.
    auto row = [this](const QStringList& names) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        for (const QString& name : names) {
            // A stretch before "Salir" pushes it to the right edge; rows without it end in a
            // stretch, so their buttons stay at the left.
            if (name == QLatin1String("CSCmdBtn8")) {
                buttons->addStretch();
            }
            // Buttons are found by the object names addButton gave them, so each name listed must
            // belong to a created button.
            auto* button = findChild<QPushButton*>(name);
            // A caption wider than the design width widens its button instead of being cut.
            button->setMinimumWidth(std::max(ButtonDesignSize.width(), button->sizeHint().width()));
            buttons->addWidget(button);
        }
        if (!names.contains(QStringLiteral("CSCmdBtn8"))) {
            buttons->addStretch();
        }
        return buttons;
    };
    auto* layout = new QVBoxLayout(this);
    // The chart takes all the height the button rows leave (stretch 1).
    layout->addWidget(m_view, 1);
    layout->addSpacing(8);
    layout->addLayout(row({"CSCmdBtn1", "CSCmdBtn2", "CSCmdBtn3", "CSCmdBtn4", "CSCmdBtn5",
                           "CSCmdBtn6", "CmdEvolucion"}));
    layout->addLayout(row({"CmdGrupo", "CSCmdBtn7", "CmdGuardar", "CmdCopiar", "CSCmdBtn8"}));
}

void FormGraficos::ShowPercentChart()
{
    showChart(ChartKind::Porcentajes);
}

void FormGraficos::ShowSectionChart(int section)
{
    // Any other number is ignored; ChartKind's values 1 to 5 are the five sections.
    if (section >= 1 && section <= 5) {
        showChart(ChartKind(section));
    }
}

void FormGraficos::ShowEvolutionChart()
{
    showChart(ChartKind::EvolucionColectiva);
}

void FormGraficos::showChart(ChartKind kind)
{
    // A cancelled chooser shows nothing new. On a failed or empty count, the chart and m_kind stay
    // as they were, while a group just chosen is kept.
    if (!m_group && !chooseGroup()) {
        return;
    }
    ChartData data;
    if (countChart(kind, &data)) {
        m_kind = kind;
        setChart(data);
    }
}

void FormGraficos::changeGroup()
{
    // previous lets a failed count undo the new choice.
    const std::optional<GroupChoice::Answer> previous = m_group;
    if (!chooseGroup()) {
        return;
    }
    ChartData data;
    if (!countChart(m_kind, &data)) {
        m_group = previous; // the chart shown stays, and so does the group it counts
        return;
    }
    setChart(data);
}

bool FormGraficos::chooseGroup()
{
    // m_group changes only when the chooser gives an answer.
    const std::optional<GroupChoice::Answer> answer = FormGrupo::ask(m_main);
    if (!answer) {
        return false;
    }
    m_group = answer;
    return true;
}

bool FormGraficos::countChart(ChartKind kind, ChartData* data)
{
    // A group must already be chosen; both callers make sure of it before counting.
    const GroupChoice::Answer& answer = *m_group;
    const QString caption = ModGra::groupCaption(answer.all, answer.grupo, answer.entidad);
    // A null grupo makes the counting cover every group.
    const QString* grupo = answer.all ? nullptr : &answer.grupo;
    // The wait cursor lasts until the function returns, so it is still up while the messages are
    // shown.
    WaitCursor wait;
    QVector<CatalogueItem> catalogue;
    DbError error;
    // The catalogue is read first; if that fails, nothing is counted and its error is the one
    // reported.
    bool counted = Catalogue::readAll(&catalogue, &error);
    bool empty = false;
    // The evolution chart counts per year; every other kind counts once, and ModGra picks the rows
    // for kind.
    if (counted && kind == ChartKind::EvolucionColectiva) {
        QList<Evolution::YearRow> years;
        counted = ModGra::countYears(&m_main->session(), catalogue, grupo, &years, &error);
        empty = years.isEmpty();
        *data = ModGra::evolutionChart(years, caption);
    } else if (counted) {
        CollectiveCounts counts;
        counted = ModGra::count(&m_main->session(), catalogue, grupo, &counts, &error);
        // A group with no workstations leaves the section and percentage charts empty.
        empty = counts.workstations == 0;
        *data = ModGra::chart(kind, counts, caption);
    }
    // Errors are reported before emptiness. In both cases the caller ignores data and keeps its
    // chart.
    if (!counted) {
        showEngineError(error);
        return false;
    }
    if (empty) {
        ModMsg::ShowAlert(QStringLiteral("No hay datos a tratar"));
        return false;
    }
    return true;
}

namespace {

void clearChart(QChart* chart)
{
    // removeAllSeries also deletes the series, but removeAxis hands each axis back to the caller,
    // so the axes are deleted here.
    chart->removeAllSeries();
    const auto axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The group counted goes on a line of its own under the title.
void setTitle(QChart* chart, const ChartData& data)
{
    // The title is rich text with both parts escaped; the group goes on a second line.
    chart->setTitle(data.group.isEmpty()
                        ? data.title.toHtmlEscaped()
                        : data.title.toHtmlEscaped() + QStringLiteral("<br><span style=\"font-weight:"
                                                                      "normal\">") +
                              data.group.toHtmlEscaped() + QStringLiteral("</span>"));
    // The bold 12-point font applies to the whole title, and the span takes the bold off the group
    // line.
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(12);
    chart->setTitleFont(titleFont);
}

// The bars of every row, one set per series in the painter's colours, and the rows' labels
// for the axis under them.
QBarSeries* barSeries(const ChartData& data, QStringList* categories)
{
    QList<QBarSet*> sets;
    // There is one set per series name: two for the norm charts, one per year for the evolution.
    const QStringList names = ModGra::seriesNames(data);
    for (int k = 0; k < names.size(); ++k) {
        sets << new QBarSet(names[k]);
        // Colours come from ChartPainter, so the window matches the printed, saved or copied
        // picture.
        sets.last()->setColor(ChartPainter::seriesColour(k));
    }
    for (const ChartRow& row : data.rows) {
        const QVector<double> values = ModGra::rowValues(data, row);
        for (int k = 0; k < sets.size(); ++k) {
            // value(k) gives 0 to a row with fewer values than series.
            sets[k]->append(values.value(k));
        }
        // The labels' leading blanks right-align them in the data table; under a bar group
        // they are centred, whole, a name of several words on two lines.
        *categories << twoLines(row.label.trimmed());
    }
    auto* series = new QBarSeries;
    series->append(sets);
    series->setBarWidth(0.8);
    return series;
}

QBarCategoryAxis* categoryAxis(const QStringList& categories)
{
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    // Twenty-five item numbers must fit under the chart at its smallest size.
    QFont labels = x->labelsFont();
    // Equipo's 25 labels and the other sections' 7 to 20 labels get 7 points when there are more
    // than twelve; the five headings of the percentage charts get 9.
    labels.setPointSize(categories.size() > 12 ? 7 : 9);
    x->setLabelsFont(labels);
    x->setTruncateLabels(false);
    return x;
}

QValueAxis* valueAxis(const ChartAxis& axis)
{
    auto* y = new QValueAxis;
    y->setRange(axis.minimum, axis.maximum);
    // For {0, 100, 10, 1}, 100 / 10 gives 10 intervals, so 11 ticks, with 10 / 1 − 1 = 9 minor
    // ticks between two. A count axis has minor equal to major, so it has none.
    y->setTickCount(int(std::lround((axis.maximum - axis.minimum) / axis.major)) + 1);
    y->setMinorTickCount(std::max(0, int(std::lround(axis.major / axis.minor)) - 1));
    y->setMinorGridLineVisible(false);
    // %g writes 40, not 40.000000.
    y->setLabelFormat(QStringLiteral("%g"));
    y->setTruncateLabels(false);
    return y;
}

} // namespace

void FormGraficos::setChart(const ChartData& data)
{
    // print, saveAs and copy use m_data, so it is stored along with what the view shows.
    m_data = data;
    QChart* chart = m_view->chart();
    clearChart(chart);
    setTitle(chart, data);
    QStringList categories;
    QBarSeries* series = barSeries(data, &categories);
    // The series goes into the chart before attachAxis, and each axis is added to the chart before
    // it is attached.
    chart->addSeries(series);
    QBarCategoryAxis* x = categoryAxis(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QValueAxis* y = valueAxis(data.axis);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void FormGraficos::print()
{
    const QString problems = QStringLiteral("Hay problemas para imprimir en tu impresora");
    // With no printer installed, the print dialog is not offered at all.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        ModMsg::ShowNoPrinter();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The document name is the chart's title and group, as printing shows it.
    printer.setDocName(ChartPainter::titleOf(m_data));
    if (!DialogService::printDialog(this, &printer)) {
        return;
    }
    bool printed = false;
    {
        // The wait cursor is scoped so it is gone before the message box appears.
        WaitCursor wait;
        printed = ChartPainter::printPage(&printer, m_data);
    }
    ModMsg::ShowPlain(printed ? QStringLiteral("Gráfico enviado a la impresora") : problems);
}

void FormGraficos::saveAs()
{
    // Beside the answers file; a server's charts start in the user's own folder.
    const AnswersSession& session = m_main->session();
    const QString folder = session.server() ? QDir::homePath()
                                            : QFileInfo(session.CurrentFile).absolutePath();
    // The default name is grafico.png in that folder, and the filter offers the three formats.
    const QString path = DialogService::fileName(
        this, DialogService::FileMode::Save, QStringLiteral("Guardar gráfico"),
        folder + QStringLiteral("/grafico.png"),
        QStringLiteral("Imagen PNG|*.png|Imagen SVG|*.svg|Documento PDF|*.pdf"));
    if (path.isEmpty()) {
        return;
    }
    ChartPainter::Format format;
    // The extension decides the format; a name without one of the three is refused before anything
    // is written.
    if (!ChartPainter::formatOf(path, &format)) {
        ModMsg::ShowError(QStringLiteral("El gráfico se guarda como imagen PNG o SVG o como "
                                         "documento PDF: escriba el nombre con la extensión "
                                         ".png, .svg o .pdf."));
        return;
    }
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        // On failure write leaves the file as it was and fills error with the text shown.
        written = ChartPainter::write(path, format, m_data, &error);
    }
    if (!written) {
        ModMsg::ShowError(error);
    }
}

void FormGraficos::copy()
{
    // The clipboard takes ownership of mime, and a paste can pick the bitmap or the SVG.
    auto* mime = new QMimeData;
    mime->setImageData(ChartPainter::image(m_data));
    mime->setData(QStringLiteral("image/svg+xml"), ChartPainter::svg(m_data));
    QGuiApplication::clipboard()->setMimeData(mime);
}

namespace {

void runFormGraficos(MainWindowAccess* main, ChartKind kind)
{
    // A session with no workstations gets an alert instead of a window.
    if (main->session().Workstations.recordCount() == 0) {
        ModMsg::ShowAlert(QStringLiteral("No hay datos a tratar"));
        return;
    }
    FormGraficos window(main);
    // The first chart is counted before the window shows. If its group chooser is cancelled, the
    // window opens on the empty initial chart.
    if (kind == ChartKind::EvolucionColectiva) {
        window.ShowEvolutionChart();
    } else {
        window.ShowPercentChart();
    }
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace

void showFormGraficos(MainWindowAccess* main)
{
    runFormGraficos(main, ChartKind::Porcentajes);
}

void showFormGraficosEvolucion(MainWindowAccess* main)
{
    runFormGraficos(main, ChartKind::EvolucionColectiva);
}

} // namespace desklab

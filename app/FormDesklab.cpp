/*
 * Builds the main window and sends every menu entry, tool, shortcut and grid double-click through
 * dispatch, which looks the key up in the table that setCommand fills and runs it under the
 * CommandError handler. Opening a file goes from aarchivo_Click or openGivenFile to
 * openChosenFile, then to openExistingFile or createNewFile, and then to openSession. On success,
 * setMenuState picks the menus, the stacked centre switches from the logo page (index 0) to the
 * grid page (index 1), and refreshData shows the session's Workstations recordset. The grid
 * selection and that recordset's current row follow each other both ways, with m_syncing stopping
 * the echo. A single-shot timer, started on the first show, runs "Abrir" after five seconds unless
 * a menu or a command comes first.
 */
#include "app/FormDesklab.h"

#include "answers/FormClave.h"
#include "answers/FormClaveA.h"
#include "answers/FormServidor.h"
#include "answers/SelfAssessment.h"
#include "app/WindowHelp.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/db/RecordsetModel.h"
#include "platform/db/ServerConnection.h"
#include "utilities/FormImp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace desklab {

namespace {
// Five seconds after the first show, the open prompt comes up by itself.
constexpr int PromptDelayMs = 5000;
const QString FileFilter = QStringLiteral("Base Datos Puesto|*.pue");
const QString MainCaption = QStringLiteral("DESKLAB");
// Added to MainCaption by setMenuState in the restricted state and the server state.
const QString RestrictedSuffix = QStringLiteral(" - Acceso restringido");
const QString ServerSuffix = QStringLiteral(" - Servidor");
// Asked by openExistingFile only when a session without full access shows no workstation; the
// default button is No.
const QString UnknownUserKeyQuestion = QStringLiteral(
    "Ningún puesto de este archivo tiene esta clave de usuario. Si es la contraseña, revísela. "
    "¿Abrir en acceso restringido con esta clave?");
} // namespace

FormDesklab::FormDesklab(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormDesklab"));
    setWindowTitle(MainCaption);
    setWindowIcon(windowIcon());
    // m_bar must exist before setMenuState and the connections below use it.
    buildBands();
    buildCentre();
    installCommands();
    setMenuState(MenuState::NoFile);

    // Single-shot and started only by the first showEvent; when it fires it runs "Abrir" just as
    // the menu entry would.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(PromptDelayMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        dispatch(QStringLiteral("Abrir"));
    });
    // Once the user works with the menus the prompt does not open by itself.
    connect(m_bar, &CommandBar::menuOpened, m_timer, &QTimer::stop);
    // A tool click goes through dispatch like any other command, so errors from tool actions get
    // the same handling.
    connect(m_bar, &CommandBar::toolClicked, this, [this](const QString& key) {
        m_timer->stop();
        dispatch(key);
    });
    // Registered as the parent for messages; the destructor resets it to null so no pointer to a
    // destroyed window is kept.
    MessageSeam::setParentWindow(this);
    // The filter is installed on the whole application, so it sees the events of every widget; it
    // is parented to this window.
    qApp->installEventFilter(new WindowHelp(this));
}

FormDesklab::~FormDesklab()
{
    MessageSeam::setParentWindow(nullptr);
}

// Falls back to 1024×768 at the origin when there is no primary screen.
QRect FormDesklab::workArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace {

// Each Tool starts with a command key and a caption with its & accelerator; a third value equal to
// a popup's name, such as "mnuArchivo", ties the entry to the popup that addPopup builds under
// that name.
void addFileAndDataMenus(CommandBar* bar)
{
    using T = CommandBar::Tool;
    // The four top entries carry the keys that setMenuState enables, such as "Datos" for the whole
    // data menu.
    bar->addMenuBar(QStringLiteral("MnuBand1"),
                    {T{"Archivo", "&Archivo", "mnuArchivo"}, T{"Datos", "&Datos", "mnuDatos"},
                     T{"Utilidades", "&Utilidades", "mnuUtil"}, T{"Ayuda", "A&yuda", "mnuAyuda"}});
    bar->addPopup(
        QStringLiteral("mnuArchivo"),
        {T{"Abrir", "&Abrir/Crear Archivo", {}, false, "TB_ABRIR", {}, "Opens or finds a file"},
         T{"AbrirServidor", "Abrir &servidor…", {}, false, {}, {},
           "Opens the team's database on a server"},
         T{"CerrarArchivo", "&Cerrar Archivo", {}, false, {}, {}, "Closes active file"},
         T{"Salir", "&Salir", {}, true}});
    // The toolbar reuses several of these keys (Anyadir, Borrar, Modificar, NuevaEval), so one
    // command and one setEnabled call serve the menu entry and the tool alike.
    bar->addPopup(QStringLiteral("mnuDatos"),
                  {T{"Anyadir", "&Añadir"}, T{"Borrar", "&Borrar"}, T{"Modificar", "&Modificar"},
                   T{"NuevaEval", "&Nueva evaluación"},
                   T{"ProximaEval", "&Próxima evaluación…"},
                   T{"Fotografias", "&Fotografías..."},
                   T{"Cuestionario", "&Cuestionario", "mnuCues"},
                   T{"Resultados", "&Resultados", "mnuLista"},
                   T{"Autoevaluacion", "Au&toevaluación", "mnuAutoeval", true}});
    bar->addPopup(QStringLiteral("mnuAutoeval"),
                  {T{"AutoFormularios", "&Preparar formularios…"},
                   T{"AutoImportar", "&Importar respuestas…"},
                   T{"AutoLista", "&Autoevaluaciones"}});
}

void addQuestionnaireAndResultsMenus(CommandBar* bar)
{
    using T = CommandBar::Tool;
    bar->addPopup(QStringLiteral("mnuCues"),
                  {T{"Equipo", "&Equipo informático"}, T{"Mobiliario", "&Mobiliario del puesto"},
                   T{"Entorno", "&Entorno de trabajo"}, T{"Programa", "&Programa de ordenador"},
                   T{"Organiza", "&Organización y gestión"},
                   T{"Aclara", "&Aclaraciones previas", {}, true}});
    bar->addPopup(QStringLiteral("mnuLista"),
                  {T{"InfPuesto", "&Informe del Puesto", "mnuInfPue"},
                   T{"InfColectivo", "I&nforme del Colectivo", "mnuInfCole"},
                   T{"Listados", "&Listados", "mnuListados"}, T{"PlanAccion", "&Plan de acción"},
                   T{"Pendientes", "Puestos pendientes de r&eevaluación"}});
    bar->addPopup(QStringLiteral("mnuInfPue"),
                  {T{"Resumen", "&Resumen"}, T{"Completo", "&Completo"},
                   T{"ResumenVarios", "Resumen de &varios puestos…", {}, true},
                   T{"CompletoVarios", "C&ompleto de varios puestos…"},
                   T{"Evolucion", "&Evolución del puesto…", {}, true},
                   T{"EvalAnterior", "Evaluación &anterior…"}});
    bar->addPopup(QStringLiteral("mnuInfCole"),
                  {T{"ResuCole", "&Resumen"}, T{"ComCole", "&Completo"}, T{"Graficos", "&Gráficos"},
                   T{"IncuUnItem", "&Puestos que incumplen un ítem"},
                   T{"IncuItems", "P&uestos que incumplen ítems"},
                   T{"EvolucionCole", "&Evolución colectiva", {}, true},
                   T{"GraficoEvolucion", "Gráfico de e&volución colectiva"}});
    bar->addPopup(QStringLiteral("mnuListados"),
                  {T{"Todos", "&Todos"}, T{"Grupos", "&Por Grupos"}});
}

void addUtilityAndHelpMenus(CommandBar* bar)
{
    using T = CommandBar::Tool;
    bar->addPopup(QStringLiteral("mnuUtil"),
                  {T{"Importar", "&Importar Archivos v. 1.0"},
                   T{"Exportar", "&Exportar", "mnuExport"}, T{"Combinar", "C&ombinar Archivos"},
                   T{"seña", "Cambiar contra&seña", {}, true},
                   T{"OpcionesArchivo", "Opciones del arc&hivo…"},
                   T{"confimp", "Configurar Im&presora", {}, true}});
    bar->addPopup(
        QStringLiteral("mnuExport"),
        {T{"Access", "&Base de datos (SQLite) o libro de Excel"}, T{"Texto", "&Archivo de Texto"}});
    bar->addPopup(QStringLiteral("mnuAyuda"),
                  {T{"contenido", "&Contenido e índice"}, T{"indice", "&Buscar"},
                   T{"acerca", "&Acerca de", {}, true}});
}

// "Salir2" is not switched by setMenuState: it is available exactly while the toolbar is shown,
// which is only with a file open.
void addMainToolBar(CommandBar* bar)
{
    using T = CommandBar::Tool;
    bar->addToolBar(QStringLiteral("Primera Barra"),
                    {T{"Salir2", "C&errar \nArchivo", {}, false, "TB_SALIR2", "Cerrar Archivo"},
                     T{"Anyadir", "Añad&ir", {}, false, "TB_ANYADIR"},
                     T{"Borrar", "&Borrar", {}, false, "TB_BORRAR"},
                     T{"Modificar", "&Modificar", {}, false, "TB_MODIFICAR"},
                     T{"NuevaEval", "&Nueva \nevaluación", {}, false, "TB_CUESTIONARIO",
                       "Nueva evaluación"},
                     T{"Cuestionario", "&Cuestionario", "mnuCues", false, "TB_CUESTIONARIO"},
                     T{"Resultados", "&Resultados", "mnuLista", false, "TB_RESULTADOS"},
                     T{"Utili", "U&tilidades", "mnuUtil", false, "TB_UTILI"}});
}

} // namespace

// The toolbar's letters are none of the menu bar's (A, D, U, Y), so that Alt and a menu's
// letter always opens that menu.
void FormDesklab::buildBands()
{
    m_bar = new CommandBar(this);
    addFileAndDataMenus(m_bar);
    addMainToolBar(m_bar);
    addQuestionnaireAndResultsMenus(m_bar);
    addUtilityAndHelpMenus(m_bar);
    m_bar->build();
    // A key can stand for several actions; each "contenido" action gets the platform's standard
    // help-contents shortcut.
    for (QAction* help : m_bar->actions(QStringLiteral("contenido"))) {
        help->setShortcut(QKeySequence::HelpContents);
    }
}

void FormDesklab::buildCentre()
{
    // Page 0 holds the logo and page 1 the grid; isGridShown, openFailed, CloseAnswersFile and the
    // open paths rely on these indices.
    m_centre = new QStackedWidget(this);
    m_logo = new QLabel(m_centre);
    m_logo->setObjectName(QStringLiteral("Picture1"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(picturePixmap(QStringLiteral("LOGO")));
    m_centre->addWidget(m_logo);

    auto* gridPage = new QWidget(m_centre);
    auto* layout = new QVBoxLayout(gridPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(gridPage);
    m_caption->setObjectName(QStringLiteral("GridCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Button);
    m_grid = new QTableView(gridPage);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_model = new RecordsetModel(this);
    // Each pair is a header and the recordset field it shows; this order fixes the column numbers
    // that the widths below use.
    m_model->setColumns({{QStringLiteral("PUESTO "), QStringLiteral("num_p")},
                         {QStringLiteral("DENOMINACIÓN DEL PUESTO"), QStringLiteral("PUESTO")},
                         {QStringLiteral("GRUPO "), QStringLiteral("GRUPO")},
                         {QStringLiteral("DENOMINACIÓN DEL GRUPO"), QStringLiteral("ENTIDAD")}});
    m_grid->setModel(m_model);
    // Widths for the longest values the fields take: 9, 30, 3 and 30 characters.
    const int character = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // Column 3 is not sized because the last section stretches to fill the rest. With an 'M' 10
    // pixels wide, column 1 gets 26 × 10 = 260 pixels.
    for (const auto& [column, characters] : {std::pair{0, 10}, {1, 26}, {2, 8}}) {
        m_grid->horizontalHeader()->resizeSection(column, characters * character);
    }
    // This also fires when selectCurrentRow moves the row from code; onGridSelection ignores those
    // calls while m_syncing is set.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FormDesklab::onGridSelection);
    // A double-click runs "Modificar" through dispatch, so it stops the timer and gets the error
    // handling.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { dispatch(QStringLiteral("Modificar")); });
    layout->addWidget(m_caption);
    layout->addWidget(m_grid);
    m_centre->addWidget(gridPage);
    setCentralWidget(m_centre);
}

void FormDesklab::setCommand(const QString& key, std::function<void()> action)
{
    // insert replaces any action already set for the key, so the last one set wins.
    m_commands.insert(key, std::move(action));
}

void FormDesklab::dispatch(const QString& key)
{
    // Whatever command the user gives first, by menu, tool or shortcut, the open prompt no
    // longer comes up by itself on top of it.
    m_timer->stop();
    const auto action = m_commands.constFind(key);
    if (action == m_commands.constEnd()) {
        return;
    }
    // Only CommandError is caught here; exceptions of other types leave dispatch.
    try {
        (*action)();
    } catch (const CommandError& error) {
        // An action may throw while one or more override cursors are pushed; each is popped so
        // that none stays on screen.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
        // These three numbers mark a cancel or nothing to act on: no message is shown.
        if (error.number == CommandError::IgnoredNoValue ||
            error.number == CommandError::IgnoredNoObject ||
            error.number == CommandError::DialogCancelled) {
            return;
        }
        // The number comes before the text, after a leading space, for example " 5 description".
        ModMsg::ShowPlain(QStringLiteral(" %1 %2").arg(error.number).arg(error.description),
                          MsgIcon::Warning);
    }
}

void FormDesklab::setMenuState(MenuState state)
{
    struct Row
    {
        // One flag for each group of commands, in the order the table below lists them.
        bool toolbar, abrir, cerrar, salir, datos, importar, exportar, combinar, sena;
    };
    // For example, FullAccess shows the toolbar, enables Cerrar, Datos, Exportar and Combinar, and
    // disables Abrir, Salir, Importar and the password change.
    static const QHash<MenuState, Row> table = {
        {MenuState::NoFile, {false, true, false, true, false, true, false, false, true}},
        {MenuState::OpenFailed, {false, true, false, true, false, false, false, false, false}},
        {MenuState::FullAccess, {true, false, true, false, true, false, true, true, false}},
        {MenuState::Restricted, {true, false, true, false, true, false, false, false, false}},
        {MenuState::Server, {true, false, true, false, true, false, true, false, false}},
    };
    // All five states are in the table, so value() never falls back to its default Row.
    const Row r = table.value(state);
    // Under a user key the grid holds only that user's rows, perhaps none: the title says so,
    // so that a mistyped password does not look like a file that lost its data.
    setWindowTitle(state == MenuState::Restricted ? MainCaption + RestrictedSuffix
                   : state == MenuState::Server   ? MainCaption + ServerSuffix
                                                  : MainCaption);
    m_bar->setToolBarVisible(r.toolbar);
    m_bar->setEnabled(QStringLiteral("Abrir"), r.abrir);
    // Opening a server follows the same flag as opening a file: both are possible only while
    // nothing is open.
    m_bar->setEnabled(QStringLiteral("AbrirServidor"), r.abrir);
    m_bar->setEnabled(QStringLiteral("CerrarArchivo"), r.cerrar);
    m_bar->setEnabled(QStringLiteral("Salir"), r.salir);
    m_bar->setEnabled(QStringLiteral("Datos"), r.datos);
    m_bar->setEnabled(QStringLiteral("Importar"), r.importar);
    m_bar->setEnabled(QStringLiteral("Exportar"), r.exportar);
    m_bar->setEnabled(QStringLiteral("Combinar"), r.combinar);
    m_bar->setEnabled(QString::fromUtf8("seña"), r.sena);
    // The file's own settings are the full-access user's; a team's are its managers' (the
    // server refuses an evaluator's change, and the dialog says so).
    m_bar->setEnabled(QStringLiteral("OpcionesArchivo"),
                      r.combinar || state == MenuState::Server);
    // The toolbar's data tools follow the data menu.
    for (const char* key : {"Anyadir", "Borrar", "Modificar", "NuevaEval", "Fotografias",
                            "Cuestionario", "Resultados"}) {
        // These keys are both menu entries and tools, and all of them follow the Datos flag.
        m_bar->setEnabled(QLatin1String(key), r.datos);
    }
}

void FormDesklab::abrirServidor_Click()
{
    m_timer->stop();
    // The dialog is given the session; only an accepted dialog leads to the grid.
    FormServidor prompt(&m_session, this);
    if (prompt.exec() != QDialog::Accepted) {
        return;
    }
    // The same steps as openChosenFile follow, without the recovery note.
    setMenuState(MenuState::Server);
    m_centre->setCurrentIndex(1);
    m_model->setRecordset(&m_session.Workstations);
    refreshData();
    m_grid->setFocus();
}

// What the grid's caption names: the answers file, or the server, its database and whether
// the connection is encrypted.
QString FormDesklab::sourceName() const
{
    // A connection shows as "describe (securityNote, usuario user)"; without a server the caption
    // is the file path.
    if (const ServerConnection* server = m_session.server()) {
        return QStringLiteral("%1 (%2, usuario %3)")
            .arg(server->describe(), server->securityNote(), server->user());
    }
    return m_session.CurrentFile;
}

void FormDesklab::aarchivo_Click()
{
    // The dialog opens where the last answers file was chosen, the starting folder at first.
    const QString last = DialogService::lastFolder(QStringLiteral("respuestas"));
    // The initial name is the folder joined with "*.pue", so the dialog starts by listing answers
    // files there.
    const QString path = DialogService::fileName(
        this, DialogService::FileMode::OpenOrCreate, QStringLiteral("Abrir/Crear Archivo"),
        JoinPath(last.isEmpty() ? programFolder() : last, QStringLiteral("*.pue")), FileFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    openChosenFile(path);
}

void FormDesklab::openGivenFile(const QString& path)
{
    // The file is what the user asked for: the open dialog does not come up by itself too.
    m_timer->stop();
    const QFileInfo info(path);
    if (!info.isFile()) {
        ModMsg::ShowError(QStringLiteral("No se encuentra el archivo %1").arg(path));
        return;
    }
    // A file with a ".pto" suffix, in any case, goes to the import window and is never opened as
    // an answers file.
    if (info.suffix().compare(QLatin1String("pto"), Qt::CaseInsensitive) == 0) {
        showFormImp(this, info.absoluteFilePath());
        return;
    }
    // The absolute path resolves a relative argument against the current directory before the
    // folder is remembered.
    openChosenFile(info.absoluteFilePath());
}

void FormDesklab::openChosenFile(const QString& path)
{
    // The folder is remembered before opening, even if the open then fails or is cancelled.
    DialogService::rememberFolder(QStringLiteral("respuestas"), path);
    // An existing path goes through the password prompt; a path that does not exist goes through
    // creation.
    const bool opened = QFileInfo::exists(path) ? openExistingFile(path) : createNewFile(path);
    if (!opened) {
        return;
    }
    // A key without full access opens the file in the restricted state.
    setMenuState(m_session.fullAccess() ? MenuState::FullAccess : MenuState::Restricted);
    m_centre->setCurrentIndex(1);
    m_model->setRecordset(&m_session.Workstations);
    refreshData();
    m_grid->setFocus();
    // Shown after the grid is up, so the message comes over the opened file.
    if (!m_session.recoveryNote().isEmpty()) {
        ModMsg::ShowInfo(m_session.recoveryNote());
    }
}

bool FormDesklab::openExistingFile(const QString& path)
{
    // Any text other than the password is a user key, and a new evaluator's key shows no
    // workstation yet. A key that no workstation carries is as likely a mistyped password, so
    // it is confirmed first; "No" brings the prompt back.
    for (;;) {
        // A new prompt on each pass; it writes its answer into Tag.
        FormClaveA prompt(&m_session, path, &Tag, this);
        prompt.exec();
        // Tag "2" means cancelled. When openSession fails it has already shown the error and set
        // OpenFailed.
        if (Tag.toInt() == 2 || !openSession()) {
            return false;
        }
        // Full access, or at least one row for the key, is accepted at once; only a restricted key
        // with zero rows is asked about.
        if (m_session.fullAccess() || m_session.Workstations.recordCount() > 0 ||
            ModMsg::AskYesNo(UnknownUserKeyQuestion, MsgAnswer::No)) {
            return true;
        }
        // The session is closed before the prompt comes back, so the next pass starts with nothing
        // open.
        m_session.close();
    }
}

bool FormDesklab::createNewFile(const QString& path)
{
    if (!ModMsg::AskYesNo(QStringLiteral("¿Desea crear la base de datos?"))) {
        // The same cancel mark the prompts use, so callers can read Tag alike on both paths.
        Tag = QStringLiteral("2");
        return false;
    }
    FormClave create(&m_session, path, &Tag, this);
    create.exec();
    // toInt() gives 0 for text that is not a number, so any answer other than "2" counts as not
    // cancelled.
    return Tag.toInt() != 2 && openSession();
}

bool FormDesklab::openSession()
{
    DbError error;
    // On failure openFailed puts the window back on the logo page before false is returned.
    if (!m_session.open(&error)) {
        openFailed();
        return false;
    }
    return true;
}

void FormDesklab::openFailed()
{
    // Back to the logo; in the OpenFailed state only Abrir, AbrirServidor and Salir stay enabled.
    m_centre->setCurrentIndex(0);
    // A single space, not an empty text.
    m_caption->setText(QStringLiteral(" "));
    ModMsg::ShowError(QStringLiteral("Error al abrir el archivo"));
    setMenuState(MenuState::OpenFailed);
}

void FormDesklab::CloseAnswersFile()
{
    setMenuState(MenuState::NoFile);
    // The model lets go of the recordset before the session closes it.
    m_model->setRecordset(nullptr);
    // Clearing the session's file here is what lets closeEvent accept the next close request.
    m_session.close();
    m_centre->setCurrentIndex(0);
    m_caption->clear();
    // The neutral data source while no file is open is the report template in the data
    // folder, which has no password; reading it proves the answers file is let go.
    Database neutral;
    Recordset item1;
    if (neutral.open(JoinPath(dataFolder(), QStringLiteral("listdklb.lst")), {},
                     Database::Access::ReadOnly, nullptr)) {
        item1.open(&neutral, QStringLiteral("item1"));
    }
}

void FormDesklab::refreshData()
{
    // The computed column is set before the model refreshes so the new rows show it; then the
    // selection follows the refresh, then the caption.
    markSelfAssessments();
    m_model->refresh();
    selectCurrentRow();
    moveComplete();
}

void FormDesklab::markSelfAssessments()
{
    // Without an open session no pairs are read, and the column is removed.
    const QSet<QString> returned =
        m_session.isOpen() ? SelfAssessment::returnedPairs(&m_session.FileConnection)
                           : QSet<QString>();
    if (returned.isEmpty()) {
        // An empty name and no function remove the column, so it shows only while some form has
        // come back.
        m_model->setComputedColumn({}, {});
        return;
    }
    // The set of returned pairs is captured by value; each row builds its pair key from grupo and
    // num_p and is looked up in that set.
    m_model->setComputedColumn(QStringLiteral("AUTOEVALUACIÓN"), [this, returned](int row) {
        const Recordset& rs = m_session.Workstations;
        const QString key = SelfAssessment::pairKey(
            rs.valueAt(row, rs.fieldIndex(QStringLiteral("grupo"))).toString(),
            rs.valueAt(row, rs.fieldIndex(QStringLiteral("num_p"))).toString());
        // Rows without a returned form show an empty cell.
        return returned.contains(key) ? QStringLiteral("Autoevaluación recibida") : QString();
    });
}

void FormDesklab::selectCurrentRow()
{
    // Raised so that onGridSelection ignores the selection changes made below.
    m_syncing = true;
    const Recordset& rs = m_session.Workstations;
    if (rs.hasCurrent()) {
        // The recordset counts positions from 1 and the model counts rows from 0: position 3 is
        // row 2.
        const int row = rs.absolutePosition() - 1;
        m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        m_grid->scrollTo(m_model->index(row, 0));
    } else {
        // With no current row the grid shows nothing selected.
        m_grid->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void FormDesklab::onGridSelection()
{
    if (m_syncing) {
        return;
    }
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    if (current.isValid()) {
        // The reverse of selectCurrentRow: grid row 2 becomes position 3.
        m_session.Workstations.setAbsolutePosition(current.row() + 1);
    }
    // The caption is updated even when no index is valid.
    moveComplete();
}

void FormDesklab::moveComplete()
{
    // The session value "n" turns caption updates off, leaving whatever text is there, such as
    // text set by setGridCaption.
    if (m_session.CaptionUpdates == QLatin1String("n")) {
        return;
    }
    if (!m_session.Workstations.isOpen()) {
        m_caption->setText(sourceName());
        return;
    }
    // std::max keeps a negative position out of the caption: -1 shows as 0.
    const int position = std::max(0, m_session.Workstations.absolutePosition());
    const int count = m_session.Workstations.recordCount();
    // sourceName, eight spaces, then " %1/ %2": position 3 of 12 reads as the name, nine spaces
    // and "3/ 12".
    m_caption->setText(sourceName() + QString(8, QLatin1Char(' ')) +
                       QStringLiteral(" %1/ %2").arg(position).arg(count));
}

void FormDesklab::setGridCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString FormDesklab::gridCaption() const
{
    return m_caption->text();
}

bool FormDesklab::isGridShown() const
{
    // Page 1 is the grid page built in buildCentre.
    return m_centre->currentIndex() == 1;
}

void FormDesklab::closeEvent(QCloseEvent* event)
{
    // With a file open, a close request only closes the file.
    if (!m_session.CurrentFile.isEmpty()) {
        // The window stays open on the logo page with no file; the next close request then quits.
        CloseAnswersFile();
        event->ignore();
        return;
    }
    // Stopped so that the prompt cannot fire while the window closes.
    m_timer->stop();
    event->accept();
}

void FormDesklab::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent can come more than once; the flag makes only the first show start the timer.
    if (!m_timerStarted) {
        m_timerStarted = true;
        m_timer->start();
    }
}

void FormDesklab::showHelp(int command, int context, const QString& key)
{
    // DialogService passes the request to the help handler that Main installs, which runs
    // FormAyuda::run.
    DialogService::showHelp(this, {command, context, key});
}

} // namespace desklab

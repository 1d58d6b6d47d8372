#include "questionnaire/FormCuestionario.h"

#include "answers/AnswersSession.h"
#include "answers/FormNuevaEvaluacion.h"
#include "answers/MainWindowAccess.h"
#include "answers/Observations.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/Pictures.h"
#include "questionnaire/FormFotografias.h"
#include "questionnaire/FormIra.h"
#include "questionnaire/VariablesCuestionario.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>

namespace desklab {

namespace {

// The window is designed in twips, fifteen to a pixel.
constexpr int TwipsPerPixel = 15;

constexpr QSize PictureTwips(4890, 4245);
constexpr QSize NumberTwips(3135, 375);
constexpr QSize NoteTwips(4215, 2055);
constexpr QSize QuestionTwips(4095, 1695);
constexpr QSize NoTwips(2175, 735);
constexpr QSize SiTwips(2535, 735);
constexpr QSize PatternTwips(1215, 855);
constexpr QSize PatternTopRightTwips(1215, 735);
constexpr int RowHeightTwips = 735;
// The observation line under the answer buttons and the gap around it.
constexpr int ObservationTwips = 360;
constexpr int ObservationGapTwips = 60;
// Widths of the row buttons from left to right: help, first, previous, next, last, go to,
// Salir.
constexpr int RowWidthsTwips[] = {735, 735, 735, 1455, 735, 735, 855};

int px(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}
QSize px(QSize twips)
{
    return {px(twips.width()), px(twips.height())};
}

QRect pixelRect(int leftTwips, int topTwips, QSize sizeTwips)
{
    return {QPoint(px(leftTwips), px(topTwips)), px(sizeTwips)};
}

// The fonts are named as designed; where MS Sans Serif is missing a metric-alike takes its
// place.
QFont designFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// The keys of a button, shown after the button's own tooltip.
QString withKeys(const QString& toolTip, const QString& keys)
{
    return QStringLiteral("%1 (%2)").arg(toolTip, keys);
}

// Which workstation is being evaluated, for the window title: group, number and name.
QString workstationCaption(const Recordset& rs)
{
    if (!rs.hasCurrent()) {
        return {};
    }
    QString caption = QStringLiteral(" - Grupo %1, puesto %2")
                          .arg(rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("num_p")));
    const QString name = rs.text(QStringLiteral("puesto")).trimmed();
    return name.isEmpty() ? caption : caption + QStringLiteral(" (") + name + QLatin1Char(')');
}

} // namespace

FormCuestionario::FormCuestionario(MainWindowAccess* main, VariablesCuestionario& variables)
    : QDialog(main->ownerWidget()), m_main(main), m_vars(variables),
      m_questionnaire(main->session(), variables, *this)
{
    setObjectName(QStringLiteral("FormCuestionario"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);
    m_workstation = workstationCaption(main->session().Workstations);
    buildControls();
    addShortcuts();
}

QLabel* FormCuestionario::addLabel(const QString& name, double pointSize, bool bold)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    if (pointSize > 0) {
        label->setFont(designFont(pointSize, bold));
    }
    return label;
}

QPushButton* FormCuestionario::addButton(const QString& name, const QString& picture,
                                         const QString& toolTip)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    if (!picture.isEmpty()) {
        const QPixmap face = picturePixmap(picture);
        button->setIcon(face);
        button->setIconSize(face.size());
    }
    return button;
}

void FormCuestionario::buildControls()
{
    buildQuestionTexts();
    buildTestPattern();
    buildAnswerButtons();
    buildObservationBox();
    buildNavigationRow();
}

// One line of text for the item shown; a text with a control character (a pasted tab or line
// end) is refused as the workstation register refuses it.
void FormCuestionario::buildObservationBox()
{
    m_observationLabel = new QLabel(QStringLiteral("&Observaciones:"), this);
    m_observation = new QLineEdit(this);
    m_observation->setObjectName(QStringLiteral("Observaciones"));
    m_observation->setMaxLength(Observations::TextLength);
    m_observation->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\p{Cc}]*")), m_observation));
    m_observation->setToolTip(
        QStringLiteral("Observación sobre esta pregunta (se guarda con la respuesta)"));
    m_observationLabel->setBuddy(m_observation);
    m_photos = new QPushButton(QStringLiteral("&Fotografías..."), this);
    m_photos->setObjectName(QStringLiteral("Fotografias"));
    m_photos->setAutoDefault(false);
    m_photos->setToolTip(QStringLiteral("Fotografías del puesto, las de esta pregunta primero"));
    connect(m_photos, &QPushButton::clicked, this, &FormCuestionario::showPhotos);
}

// The answers stay in the row's edit buffer: the photographs window writes its own table only.
void FormCuestionario::showPhotos()
{
    const CatalogueItem* item = m_questionnaire.item();
    showFormFotografias(m_main->session(), item ? item->numero : QString(), this);
    activateWindow();
}

// The picture, the question's number and text, and the red note shown over grey.
void FormCuestionario::buildQuestionTexts()
{
    m_picture = addLabel(QStringLiteral("Image1"), 0, false);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_number = addLabel(QStringLiteral("Label1"), 12, true);
    m_note = addLabel(QStringLiteral("Label4"), 9.75, true);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note->setMargin(4);
    m_note->setAutoFillBackground(true);
    QPalette redOnGrey = m_note->palette();
    redOnGrey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    redOnGrey.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    m_note->setPalette(redOnGrey);
    m_note->hide();
    m_question = addLabel(QStringLiteral("Label2"), 9.75, true);
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_suggestion = addLabel(QStringLiteral("lblAutoevaluacion"), 8.25, false);
    m_suggestion->setTextFormat(Qt::PlainText); // the worker typed the name and comment
    m_suggestion->setWordWrap(true);
    m_suggestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_suggestion->hide();
}

// The five samples of the screen's test pattern, hidden until a question asks for them.
void FormCuestionario::buildTestPattern()
{
    m_centre = addLabel(QStringLiteral("Label3"), 0, false);
    for (const char* name : {"Label5", "Label6", "Label7", "Label8"}) {
        m_corners << addLabel(QLatin1String(name), 0, false);
    }
    const QList<QLabel*> pattern = QList<QLabel*>(m_corners) << m_centre;
    for (QLabel* sample : pattern) {
        sample->setAlignment(Qt::AlignCenter);
        sample->setText(Questionnaire::TestPatternText);
        sample->hide();
    }
}

void FormCuestionario::buildAnswerButtons()
{
    m_no = addButton(QStringLiteral("Command6"), QStringLiteral("nosin"),
                     withKeys(QStringLiteral("No"), QStringLiteral("N")));
    m_si = addButton(QStringLiteral("Command7"), QStringLiteral("sisin"),
                     withKeys(QStringLiteral("Sí"), QStringLiteral("S")));
    connect(m_no, &QPushButton::clicked, this, [this] { run(&Questionnaire::clickNo); });
    connect(m_si, &QPushButton::clicked, this, [this] { run(&Questionnaire::clickSi); });
}

void FormCuestionario::buildNavigationRow()
{
    struct RowButton
    {
        const char* name;
        const char* picture;
        QString toolTip;
    };
    const RowButton row[] = {
        {"CSCmdBtn1", "Q_AYUDA", withKeys(QStringLiteral("Recomendaciones"), "F1")},
        {"command3", "Q_PRIMERO",
         withKeys(QStringLiteral("Inicio de esta parte del cuestionario"), "Inicio")},
        {"command2", "Q_ANTERIOR", withKeys(QStringLiteral("Pregunta anterior"), "Re Pág o ←")},
        {"command1", "Q_SIGUIENTE", withKeys(QStringLiteral("Siguiente pregunta"), "Av Pág o →")},
        {"Command4", "Q_ULTIMO",
         withKeys(QStringLiteral("Fin de esta parte del cuestionario"), "Fin")},
        {"CSCmdBtn2", "Q_IRA", withKeys(QStringLiteral("Ir a la pregunta"), "Ctrl+G")},
        {"command5", "", withKeys(QStringLiteral("Salir del cuestionario"), "Alt+S")},
    };
    for (const RowButton& b : row) {
        m_row << addButton(QLatin1String(b.name), QLatin1String(b.picture), b.toolTip);
    }
    m_row[6]->setText(QStringLiteral("&Salir"));
    connect(m_row[0], &QPushButton::clicked, this,
            [this] { showHelp(m_questionnaire.helpTopic()); });
    connect(m_row[1], &QPushButton::clicked, this, [this] { run(&Questionnaire::first); });
    connect(m_row[2], &QPushButton::clicked, this, [this] { run(&Questionnaire::previous); });
    connect(m_row[3], &QPushButton::clicked, this, [this] { run(&Questionnaire::next); });
    connect(m_row[4], &QPushButton::clicked, this, [this] { run(&Questionnaire::last); });
    connect(m_row[5], &QPushButton::clicked, this, [this] { run(&Questionnaire::goTo); });
    connect(m_row[6], &QPushButton::clicked, this, &FormCuestionario::salir);
}

void FormCuestionario::addShortcut(const QKeySequence& key, QPushButton* button)
{
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
}

// The whole questionnaire can be answered from the keyboard: S and N answer, the page and
// arrow keys step, Home and End go to the ends of the section, Ctrl+G asks for a number, F1
// opens the item's help and Alt+S leaves.
void FormCuestionario::addShortcuts()
{
    addShortcut(Qt::Key_S, m_si);
    addShortcut(Qt::Key_N, m_no);
    addShortcut(Qt::Key_Home, m_row[1]);
    addShortcut(Qt::Key_PageUp, m_row[2]);
    addShortcut(Qt::Key_Left, m_row[2]);
    addShortcut(Qt::Key_PageDown, m_row[3]);
    addShortcut(Qt::Key_Right, m_row[3]);
    addShortcut(Qt::Key_End, m_row[4]);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), m_row[5]);
    auto* f1 = new QShortcut(Qt::Key_F1, this);
    connect(f1, &QShortcut::activated, this, [this] {
        // Until an item has set it, the help context is that of the item the row set is on.
        const int context = m_questionnaire.view().helpContext;
        showHelp(context ? context : m_questionnaire.helpTopic());
    });
}

bool FormCuestionario::load(DbError* error)
{
    setWindowIcon(windowIcon());
    placeControls();
    const bool loaded = m_questionnaire.load(error);
    if (loaded) {
        loadWorkerAnswers();
        showView();
    }
    return loaded;
}

// The picture with the number, note and question to its right stands in the middle of the
// screen, the No and Sí buttons under it and the row of buttons under them.
void FormCuestionario::placeControls()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenTwips = (s ? s->geometry().size() : QSize(800, 600)) * TwipsPerPixel;
    const int width = screenTwips.width();

    const int columnHeight = PictureTwips.height() + NoTwips.height() + RowHeightTwips + 200 +
                             ObservationTwips + 2 * ObservationGapTwips;
    const int pictureTop = (screenTwips.height() - columnHeight) / 2;
    const int pictureLeft = (width - (PictureTwips.width() + QuestionTwips.width() + 270)) / 2;
    m_picture->setGeometry(pixelRect(pictureLeft, pictureTop, PictureTwips));

    const int numberTop = pictureTop - NumberTwips.height();
    const int textLeft = pictureLeft + PictureTwips.width() + 325;
    m_number->setGeometry(pixelRect(textLeft, numberTop, NumberTwips));
    const int noteTop = numberTop + NumberTwips.height() + 80;
    m_note->setGeometry(pixelRect(textLeft, noteTop, NoteTwips));
    const int questionTop = noteTop + NoteTwips.height();
    m_question->setGeometry(pixelRect(textLeft, questionTop, QuestionTwips));
    // The worker's suggestion fills the rest of the text column beside the picture.
    m_suggestion->setGeometry(pixelRect(textLeft, questionTop + QuestionTwips.height(),
                                        {QuestionTwips.width(), 520}));
    m_vars.questionTop = px(questionTop);
    m_vars.noteTop = px(noteTop);

    const int noTop = pictureTop + PictureTwips.height() + 60;
    const int noLeft = (width - (NoTwips.width() + SiTwips.width()) + 300) / 2;
    m_no->setGeometry(pixelRect(noLeft, noTop, NoTwips));
    m_si->setGeometry(pixelRect(noLeft + NoTwips.width() + 300, noTop, SiTwips));

    int rowWidth = 0;
    for (int w : RowWidthsTwips) {
        rowWidth += w;
    }
    const int observationTop = noTop + NoTwips.height() + ObservationGapTwips;
    placeObservationBox(pictureLeft, observationTop,
                        PictureTwips.width() + QuestionTwips.width() + 270);
    const int rowTop = observationTop + ObservationTwips + ObservationGapTwips;
    int left = (width - rowWidth + 120) / 2;
    for (int i = 0; i < m_row.size(); ++i) {
        m_row[i]->setGeometry(pixelRect(left, rowTop, {RowWidthsTwips[i], RowHeightTwips}));
        // A small gap after the help button only; the navigation buttons touch.
        left += RowWidthsTwips[i] + (i == 0 ? 40 : 0);
    }
}

void FormCuestionario::placeObservationBox(int left, int top, int width)
{
    const int labelWidth = 1500;
    const int buttonWidth = 1700;
    m_observationLabel->setGeometry(pixelRect(left, top, {labelWidth, ObservationTwips}));
    m_observation->setGeometry(pixelRect(left + labelWidth, top,
                                         {width - labelWidth - buttonWidth - 90, ObservationTwips}));
    m_photos->setGeometry(
        pixelRect(left + width - buttonWidth, top, {buttonWidth, ObservationTwips}));
}

// The character test pattern: one sample in the middle of the picture's place and, for the
// whole pattern, one in each corner of the client area.
void FormCuestionario::placeTestPattern()
{
    const QSize label = px(PatternTwips);
    const int w = width();
    const int h = height();
    const int top = px(10);
    // The middle sample takes the place of the hidden picture: centred on the window it would
    // run into the question column on screens of 1280 pixels or less.
    QRect centre(QPoint(), label);
    centre.moveCenter(m_picture->geometry().center());
    m_centre->setGeometry(centre);
    const QSize topRight = px(PatternTopRightTwips);
    m_corners[0]->setGeometry(0, top, label.width(), label.height());
    m_corners[1]->setGeometry(w - topRight.width(), top, topRight.width(), topRight.height());
    m_corners[2]->setGeometry(0, h - label.height(), label.width(), label.height());
    m_corners[3]->setGeometry(w - label.width(), h - label.height(), label.width(), label.height());
    m_centre->raise();
    for (QLabel* corner : m_corners) {
        corner->raise();
    }
}

void FormCuestionario::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeTestPattern();
}

void FormCuestionario::run(void (Questionnaire::*operation)())
{
    m_questionnaire.setObservation(m_observation->text());
    (m_questionnaire.*operation)();
    showView();
}

void FormCuestionario::showView()
{
    const QuestionnaireView& v = m_questionnaire.view();
    setWindowTitle(v.caption + m_workstation);
    m_number->setText(v.numberLabel);
    m_question->setText(v.question);
    m_question->move(m_question->x(), m_vars.questionTop);
    m_note->setText(v.note);
    m_note->move(m_note->x(), m_vars.noteTop);
    m_note->setVisible(v.noteShown);
    if (v.picture != m_shownPicture) {
        m_picture->setPixmap(picturePixmap(v.picture));
        m_shownPicture = v.picture;
    }
    m_picture->setVisible(v.pictureShown);
    m_si->setIcon(picturePixmap(v.siFace));
    m_no->setIcon(picturePixmap(v.noFace));
    if (m_observation->text() != m_questionnaire.observation()) {
        m_observation->setText(m_questionnaire.observation());
    }
    placeTestPattern();
    m_centre->setVisible(v.centreShown);
    for (QLabel* corner : m_corners) {
        corner->setVisible(v.cornersShown);
    }
    showWorkerAnswer();
}

void FormCuestionario::loadWorkerAnswers()
{
    AnswersSession& s = m_main->session();
    IssuedForm form;
    QList<WorkerAnswer> answers;
    bool found = false;
    SelfAssessment::latestReturned(&s.store(), s.Workstations.text(QStringLiteral("grupo")),
                                   s.Workstations.text(QStringLiteral("num_p")), &form, &answers,
                                   &found, nullptr);
    m_workerAnswers.clear();
    for (const WorkerAnswer& a : answers) {
        m_workerAnswers.insert(a.numero, a);
    }
    m_worker = found ? form.worker : QString();
}

void FormCuestionario::showWorkerAnswer()
{
    const CatalogueItem* item = m_questionnaire.item();
    const auto found = item ? m_workerAnswers.constFind(item->numero) : m_workerAnswers.cend();
    if (found == m_workerAnswers.cend()) {
        m_suggestion->hide();
        return;
    }
    QString text = QStringLiteral("Autoevaluación de %1: %2")
                       .arg(m_worker, found->answer == QLatin1Char('S') ? QStringLiteral("Sí")
                                                                         : QStringLiteral("No"));
    if (!found->comment.isEmpty()) {
        text += QStringLiteral(" — «%1»").arg(found->comment);
    }
    m_suggestion->setText(text);
    m_suggestion->setToolTip(text);
    m_suggestion->show();
}

void FormCuestionario::showHelp(int context)
{
    DialogService::showHelp(this, {1, context, {}});
}

void FormCuestionario::salir()
{
    m_questionnaire.setObservation(m_observation->text());
    if (!m_questionnaire.salir() && m_questionnaire.isOpen()) {
        return; // the server could not be reached: the answers wait in the window
    }
    done(Accepted);
}

void FormCuestionario::reject()
{
    if (m_questionnaire.isOpen()) {
        salir();
        return;
    }
    QDialog::reject();
}

// Escape does not close the window: that would throw away every answer of the visit.
void FormCuestionario::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter ends the typing of an observation and gives the keys back to the questionnaire.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_observation->hasFocus()) {
        event->accept();
        m_si->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FormCuestionario::askYesNo(const QString& text)
{
    return ModMsg::AskYesNo(text);
}

void FormCuestionario::info(const QString& text)
{
    ModMsg::ShowPlain(text, MsgIcon::Information);
}

void FormCuestionario::error(const QString& text)
{
    ModMsg::ShowError(text);
}

void FormCuestionario::runGoToDialog()
{
    FormIra dialog(m_vars, this);
    dialog.exec();
    // The keys of the window must work again at once, also where no window manager hands
    // the activation back.
    activateWindow();
}

void FormCuestionario::workstationsChanged()
{
    m_main->refreshData();
}

void FormCuestionario::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FormCuestionario::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void showFormCuestionario(MainWindowAccess* main, int section)
{
    VariablesCuestionario& variables = VariablesCuestionario::shared();
    variables.selectSection(section);
    if (main->session().Workstations.recordCount() == 0) {
        ModMsg::ShowError(Questionnaire::NoWorkstationMessage);
        return;
    }
    // Answers given today over an evaluation of another day may be a new visit.
    if (!offerNewVisit(main)) {
        return;
    }
    FormCuestionario window(main, variables);
    DbError error;
    if (!window.load(&error)) {
        throw CommandError{error.number, error.description};
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        DialogKit::showMaximizedInWorkArea(&window, screen->availableGeometry());
    }
    window.exec();
    main->refreshData();
}

} // namespace desklab

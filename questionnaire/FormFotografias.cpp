/*
 * Shows, for one workstation, its photographs as thumbnails and lets the user add them from files,
 * dropped files or the clipboard, caption them, view them full size, remove them and export them
 * all to a folder. Every change goes through a Photos call on the session's store and is followed
 * by reload, which lists the photographs again, puts those of the current item first, rebuilds the
 * thumbnails and header and resets the buttons that need a selection. The add, caption and remove
 * calls get user(), a null pointer under full access and otherwise the session's user key.
 * showFormFotografias takes the group and number from the current workstation row and opens the
 * window only after a first successful reload.
 */
#include "questionnaire/FormFotografias.h"

#include "answers/AnswersSession.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace desklab {

namespace {

// Long side of a thumbnail in pixels; each grid cell is 40 pixels wider and 50 taller to leave
// room for the two-line text under the icon.
constexpr int ThumbSide = 160;
const QString FolderPurpose = QStringLiteral("fotografias");

// Reads the bytes as JPEG only. When a long side is given and the header yields a size, the
// decoder scales while reading, keeping the aspect ratio: 4000x3000 with 160 gives 160x120. A long
// side of 0 gives full size, and unreadable or empty bytes give a null image.
QImage decode(const QByteArray& jpeg, int longSide)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QSize size = reader.size();
    if (longSide > 0 && size.isValid()) {
        size.scale(longSide, longSide, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    return reader.read();
}

// The first line is the item number, or "Sin pregunta" when the photograph has none; the caption,
// if any, goes on a second line. openSelected turns the line break into " - " for the window
// title.
QString itemText(const PhotoInfo& p)
{
    QString text = p.numero.isEmpty() ? QStringLiteral("Sin pregunta")
                                      : QStringLiteral("Pregunta %1").arg(p.numero);
    if (!p.pie.isEmpty()) {
        text += QStringLiteral("\n") + p.pie;
    }
    return text;
}

// The full-size view of one photograph, scrolled when larger than the screen.
void showFullSize(QWidget* parent, const QImage& image, const QString& title)
{
    QDialog view(parent);
    view.setObjectName(QStringLiteral("FotoCompleta"));
    view.setWindowTitle(title);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    auto* scroll = new QScrollArea(&view);
    scroll->setWidget(label);
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), &view);
    QObject::connect(close, &QPushButton::clicked, &view, &QDialog::accept);
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(scroll);
    layout->addWidget(close, 0, Qt::AlignRight);
    // As large as the photograph needs, within the screen the window opens on.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The window may take at most nine tenths of the available screen, or 1200x900 when no screen
    // is known. The 40 and 80 extra pixels leave room for the scroll frame and the close button,
    // so an 800x600 photograph asks for 840x680.
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(1200, 900);
    view.resize(qMin(image.width() + 40, room.width()), qMin(image.height() + 80, room.height()));
    view.exec();
}

} // namespace

FormFotografias::FormFotografias(AnswersSession& session, const QString& grupo,
                                 const QString& numP, const QString& title, const QString& numero,
                                 QWidget* parent)
    : QDialog(parent), m_session(session), m_grupo(grupo), m_numP(numP), m_numero(numero),
      m_user(session.UserKey)
{
    setObjectName(QStringLiteral("FormFotografias"));
    setWindowTitle(QStringLiteral("Fotografías - %1").arg(title));
    setAcceptDrops(true);
    buildControls();
    resize(760, 560);
}

QPushButton* FormFotografias::addButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The caption of the selected photograph, kept with "Guardar pie" or Enter.
QHBoxLayout* FormFotografias::buildCaptionRow()
{
    auto* captionLabel = new QLabel(QStringLiteral("P&ie de la fotografía:"), this);
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("Pie"));
    m_caption->setMaxLength(Photos::CaptionLength);
    m_caption->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\p{Cc}]*")), m_caption));
    captionLabel->setBuddy(m_caption);
    QPushButton* keep = addButton(QStringLiteral("&Guardar pie"), QStringLiteral("GuardarPie"));
    connect(keep, &QPushButton::clicked, this, &FormFotografias::saveCaption);
    connect(m_caption, &QLineEdit::returnPressed, this, &FormFotografias::saveCaption);
    auto* row = new QHBoxLayout;
    row->addWidget(captionLabel);
    row->addWidget(m_caption, 1);
    row->addWidget(keep);
    // Buttons in m_needSelection, with the caption box, are enabled only while selected() finds a
    // photograph.
    m_needSelection << keep;
    return row;
}

void FormFotografias::buildControls()
{
    m_header = new QLabel(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Miniaturas"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(ThumbSide, ThumbSide));
    m_list->setGridSize(QSize(ThumbSide + 40, ThumbSide + 50));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setWordWrap(true);
    // itemActivated is a double-click or Enter on a thumbnail, and it opens the full-size view.
    connect(m_list, &QListWidget::itemActivated, this, [this] { openSelected(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    QHBoxLayout* captionRow = buildCaptionRow();

    QPushButton* add = addButton(QStringLiteral("&Añadir..."), QStringLiteral("Anyadir"));
    QPushButton* paste = addButton(QStringLiteral("&Pegar"), QStringLiteral("Pegar"));
    QPushButton* open = addButton(QStringLiteral("&Ver"), QStringLiteral("Ver"));
    QPushButton* remove = addButton(QStringLiteral("&Quitar"), QStringLiteral("Quitar"));
    QPushButton* extract = addButton(QStringLiteral("&Exportar..."), QStringLiteral("Exportar"));
    QPushButton* close = addButton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"));
    connect(add, &QPushButton::clicked, this, [this] {
        const QString file = DialogService::fileName(
            this, DialogService::FileMode::Open, QStringLiteral("Añadir fotografía"),
            DialogService::lastFolder(FolderPurpose),
            QStringLiteral("Imágenes JPEG o PNG (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png"));
        if (!file.isEmpty()) {
            DialogService::rememberFolder(FolderPurpose, file);
            addFiles({file});
        }
    });
    connect(paste, &QPushButton::clicked, this, &FormFotografias::addFromClipboard);
    connect(open, &QPushButton::clicked, this, &FormFotografias::openSelected);
    connect(remove, &QPushButton::clicked, this, &FormFotografias::removeSelected);
    connect(extract, &QPushButton::clicked, this, &FormFotografias::extractAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_needSelection << open << remove;
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, paste, open, remove, extract}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    layout->addLayout(captionRow);
    layout->addLayout(buttons);
}

// The pointer returned points at the copy of the user key taken in the constructor, so it stays
// valid for the window's life.
const QString* FormFotografias::user() const
{
    return m_session.fullAccess() ? nullptr : &m_user;
}

int FormFotografias::count() const
{
    return int(m_photos.size());
}

bool FormFotografias::reload()
{
    WaitCursor wait;
    DbError error;
    // On failure the list, thumbnails and header keep their previous content and false is
    // returned, so showFormFotografias does not open the window.
    if (!Photos::list(&m_session.store(), m_grupo, m_numP, &m_photos, &error)) {
        ModMsg::ShowError(error.description);
        return false;
    }
    // The photographs of the item being answered come first, each group oldest first.
    std::stable_sort(m_photos.begin(), m_photos.end(), [this](const PhotoInfo& a, const PhotoInfo& b) {
        const bool aFirst = !m_numero.isEmpty() && a.numero.compare(m_numero, Qt::CaseInsensitive) == 0;
        const bool bFirst = !m_numero.isEmpty() && b.numero.compare(m_numero, Qt::CaseInsensitive) == 0;
        return aFirst && !bFirst;
    });
    m_list->clear();
    for (const PhotoInfo& p : m_photos) {
        QByteArray jpeg;
        // The read result is not checked: a failed read leaves the bytes empty, decode returns a
        // null image, and the photograph is still listed with an empty icon and its text.
        Photos::readImage(&m_session.store(), p.id, &jpeg, nullptr);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(decode(jpeg, ThumbSide))),
                                         itemText(p), m_list);
        // The id kept in UserRole is how selected() and saveCaption find the row's photograph
        // again.
        item->setData(Qt::UserRole, p.id);
    }
    m_header->setText(
        QStringLiteral("%1 de %2 fotografías como mucho. Arrastre aquí archivos JPEG o PNG para "
                       "añadirlos.")
            .arg(m_photos.size())
            .arg(Photos::MaxPerWorkstation));
    // A rebuilt list has no selection, so this disables the selection buttons and clears the
    // caption box.
    selectionChanged();
    return true;
}

void FormFotografias::store(const QList<PreparedPhoto>& photos)
{
    QString message;
    // All prepared photographs go in one call. Whether it succeeds or fails, the list is reloaded
    // so it shows what the store now holds.
    if (!Photos::add(&m_session.store(), m_grupo, m_numP, photos, user(), &message,
                     nullptr)) {
        ModMsg::ShowError(message);
    }
    reload();
}

void FormFotografias::addFiles(const QStringList& paths)
{
    QList<PreparedPhoto> photos;
    {
        WaitCursor wait;
        // If any file cannot be prepared, the error is shown and the whole batch is dropped;
        // nothing is stored, not even the files prepared before it.
        for (const QString& path : paths) {
            PreparedPhoto p;
            QString message;
            if (!Photos::prepareFile(path, &p, &message)) {
                ModMsg::ShowError(message);
                return;
            }
            // Each new photograph is tagged with the item being answered; an empty number lists it
            // as "Sin pregunta".
            p.numero = m_numero;
            photos << p;
        }
    }
    store(photos);
}

void FormFotografias::addFromClipboard()
{
    PreparedPhoto p;
    QString message;
    if (!Photos::prepareImage(QApplication::clipboard()->image(), &p, &message)) {
        ModMsg::ShowError(message);
        return;
    }
    p.numero = m_numero;
    store({p});
}

const PhotoInfo* FormFotografias::selected() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // A current item that is not selected, for example after Ctrl+click deselects it, counts as no
    // selection.
    if (!item || !item->isSelected()) {
        return nullptr;
    }
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    // The pointer returned points into m_photos and becomes invalid once reload replaces the list.
    for (const PhotoInfo& p : m_photos) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

void FormFotografias::selectionChanged()
{
    const PhotoInfo* p = selected();
    for (QPushButton* b : m_needSelection) {
        b->setEnabled(p != nullptr);
    }
    m_caption->setEnabled(p != nullptr);
    m_caption->setText(p ? p->pie : QString());
}

void FormFotografias::openSelected()
{
    const PhotoInfo* p = selected();
    QByteArray jpeg;
    if (p && Photos::readImage(&m_session.store(), p->id, &jpeg, nullptr)) {
        showFullSize(this, decode(jpeg, 0), itemText(*p).replace(QLatin1Char('\n'), " - "));
    }
}

void FormFotografias::removeSelected()
{
    const PhotoInfo* p = selected();
    if (!p || !ModMsg::AskYesNo(QStringLiteral("¿Desea quitar la fotografía seleccionada?"),
                                MsgAnswer::No)) {
        return;
    }
    QString message;
    if (!Photos::remove(&m_session.store(), m_grupo, m_numP, p->id, user(), &message,
                        nullptr)) {
        ModMsg::ShowError(message);
    }
    reload();
}

void FormFotografias::saveCaption()
{
    const PhotoInfo* p = selected();
    // The stored caption is compared with the trimmed text, so an unchanged caption causes no
    // write and no reload.
    if (!p || p->pie == m_caption->text().trimmed()) {
        return;
    }
    // The id is copied because reload below replaces m_photos and leaves p dangling.
    const qint64 id = p->id;
    QString message;
    if (!Photos::setCaption(&m_session.store(), m_grupo, m_numP, id, m_caption->text(),
                            user(), &message, nullptr)) {
        ModMsg::ShowError(message);
    }
    reload();
    // The same photograph is selected again after the rebuild, so selectionChanged refills the box
    // with the caption as stored.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toLongLong() == id) {
            m_list->setCurrentRow(row);
        }
    }
}

void FormFotografias::extractAll()
{
    const QString folder = DialogService::fileName(
        this, DialogService::FileMode::Folder, QStringLiteral("Exportar fotografías a la carpeta"),
        DialogService::lastFolder(FolderPurpose), QString());
    if (folder.isEmpty()) {
        return;
    }
    QStringList written;
    QString message;
    {
        WaitCursor wait;
        // The result is not checked: the count of files written and any message are reported
        // either way, so a partial export shows how many files made it.
        Photos::extract(&m_session.store(), m_grupo, m_numP, folder, &written, &message);
    }
    QString text = QStringLiteral("Se han exportado %1 fotografías a %2").arg(written.size()).arg(folder);
    if (!message.isEmpty()) {
        text += QStringLiteral("\n") + message;
    }
    ModMsg::ShowInfo(text);
}

void FormFotografias::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted here; dropEvent keeps only local files.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void FormFotografias::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    // The drop is accepted even when no local file came with it, and then nothing is added.
    event->acceptProposedAction();
    if (!paths.isEmpty()) {
        addFiles(paths);
    }
}

void showFormFotografias(AnswersSession& session, const QString& numero, QWidget* parent)
{
    const Recordset& rs = session.Workstations;
    if (!rs.hasCurrent()) {
        ModMsg::ShowError(QStringLiteral("No hay ningún puesto seleccionado"));
        return;
    }
    // Group and number are kept untrimmed as the store's keys; only the title uses trimmed text.
    const QString grupo = rs.text(QStringLiteral("grupo"));
    const QString numP = rs.text(QStringLiteral("num_p"));
    const QString title = QStringLiteral("Grupo %1, puesto %2 (%3)")
                              .arg(grupo.trimmed(), numP.trimmed(),
                                   rs.text(QStringLiteral("puesto")).trimmed());
    FormFotografias window(session, grupo, numP, title, numero, parent);
    if (window.reload()) {
        window.exec();
    }
}

} // namespace desklab

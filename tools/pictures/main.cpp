// desklab-drawpictures OUTDIR: draws every picture of the program into OUTDIR, one file per
// picture named after it (NAME.bmp or NAME.png), for the build to embed as resources.

#include "PictureCatalogue.h"
#include "PictureRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace desklab::pictures;

namespace {

// Command-line tool that draws every picture of the catalogue into one folder. main expects
// exactly one argument and exits 2 with a usage line otherwise. drawAll creates the folder, reads
// the item names from the embedded list and checks them against the picture table before anything
// is drawn. Entries are then rendered and written in table order, stopping at the first failure,
// which main reports with exit code 1.
bool readItemNames(QStringList* names, QString* error)
{
    QFile list(QStringLiteral(":/pictures.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("the list of item pictures is missing from the program");
        return false;
    }
    *names = parsePictureList(QString::fromUtf8(list.readAll()));
    return true;
}

bool drawAll(const QString& outDir, QString* error)
{
    if (!QDir().mkpath(outDir)) {
        *error = QStringLiteral("cannot create the folder %1").arg(outDir);
        return false;
    }
    QStringList itemNames;
    const QList<PictureEntry> table = allPictures();
    // A list that does not match the table stops the run before any picture file is written,
    // though the folder has already been made.
    if (!readItemNames(&itemNames, error) || !tableMatchesList(table, itemNames, error))
        return false;
    // Files written before a failure are left in the folder.
    for (const PictureEntry& entry : table)
        if (!writePicture(entry, renderPicture(entry), outDir, error))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before any picture is rendered.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: desklab-drawpictures OUTDIR\n");
        return 2;
    }
    QString error;
    if (!drawAll(args.at(1), &error)) {
        std::fprintf(stderr, "desklab-drawpictures: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

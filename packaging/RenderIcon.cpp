// desklab-rendericon SVG OUTDIR SIZE...: draws the program's scalable icon as OUTDIR/SIZE.png
// for each size, so that the menus of every desktop get a sharp picture at the size they use.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool renderAt(QSvgRenderer& svg, int size, const QString& outDir)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.save(QStringLiteral("%1/%2.png").arg(outDir).arg(size), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: desklab-rendericon SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "desklab-rendericon: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (const QString& text : args.mid(3)) {
        bool number = false;
        const int size = text.toInt(&number);
        if (!number || size <= 0 || !renderAt(svg, size, args.at(2))) {
            std::fprintf(stderr, "desklab-rendericon: cannot write the %s icon\n",
                         qPrintable(text));
            return 1;
        }
    }
    return 0;
}

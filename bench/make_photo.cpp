// Writes a photograph-like JPEG for the evidence benchmark: smooth light across the frame with
// fine grain, so that it compresses as a camera picture does (a flat picture would make every
// stored photo a few kilobytes and the file far smaller than a real one).
//
//   bench_make_photo OUT.jpg [WIDTH HEIGHT]

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int width = args.size() > 3 ? args[2].toInt() : 1600;
    const int height = args.size() > 3 ? args[3].toInt() : 1200;
    if (args.size() < 2 || width < 16 || height < 16 || width > 8000 || height > 8000) {
        std::fputs("uso: bench_make_photo OUT.jpg [ANCHO ALTO]\n", stderr);
        return 2;
    }
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(488);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(12)) - 6;
            const int r = std::clamp(60 + 150 * x / width + noise, 0, 255);
            const int g = std::clamp(90 + 120 * y / height + noise, 0, 255);
            const int b = std::clamp(200 - 120 * (x + y) / (width + height) + noise, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    if (!image.save(args[1], "JPEG", 85)) {
        std::fputs("no se pudo escribir la imagen\n", stderr);
        return 1;
    }
    return 0;
}

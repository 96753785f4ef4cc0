// Writes the brush pattern textures the installation ships: seamless
// 256 x 256 JPEG tiles drawn from periodic noise, so that a pattern fill
// shows no seam where the tiles meet. A fixed seed keeps every build's
// files the same.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr int TileSize = 256;
constexpr double TwoPi = 6.283185307179586;

// Value noise on a lattice that wraps around the tile.
class PeriodicNoise
{
public:
    // The lattice has cells points per side; the count must be above 0, since Value takes
    // remainders by it.
    PeriodicNoise(int cells, unsigned seed)
        : m_cells(cells)
        , m_values(size_t(cells) * size_t(cells))
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (double& value : m_values)
            value = unit(random);
    }

    // x and y in tile pixels; the result lies in 0..1.
    double At(double x, double y) const
    {
        // Scales pixels to lattice units. With 16 cells, x = 36 gives fx = 2.25, so x0 is 2 and
        // the remainder 0.25 is smoothed to 0.15625.
        const double fx = x * m_cells / TileSize;
        const double fy = y * m_cells / TileSize;
        const int x0 = int(std::floor(fx));
        const int y0 = int(std::floor(fy));
        const double tx = Smooth(fx - x0);
        const double ty = Smooth(fy - y0);
        const double top = Lerp(Value(x0, y0), Value(x0 + 1, y0), tx);
        const double bottom = Lerp(Value(x0, y0 + 1), Value(x0 + 1, y0 + 1), tx);
        return Lerp(top, bottom, ty);
    }

private:
    // Maps 0 to 0 and 1 to 1 with a slope of zero at both ends, so that neighbouring cells join
    // without a visible crease.
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    static double Lerp(double a, double b, double t) { return a + (b - a) * t; }
    double Value(int x, int y) const
    {
        // Wraps the index in both directions: with 16 cells, 16 becomes 0 and -1 becomes 15. At
        // asks for x0 + 1, so the last column blends into the first, which closes the seam. The
        // added m_cells is needed because % keeps the sign of a negative x.
        const int wx = ((x % m_cells) + m_cells) % m_cells;
        const int wy = ((y % m_cells) + m_cells) % m_cells;
        return m_values[size_t(wy) * size_t(m_cells) + size_t(wx)];
    }

    int m_cells;
    // Row by row, m_cells values to a row.
    std::vector<double> m_values;
};

// Octaves of periodic noise from coarse to fine; the result lies in 0..1.
class Fractal
{
public:
    // Each octave doubles the cell count and takes the next seed: (16, 4, 11) gives 16, 32, 64 and
    // 128 cells with the seeds 11 to 14. At least one octave is needed, as At divides by the
    // summed weights.
    Fractal(int baseCells, int octaves, unsigned seed)
    {
        for (int i = 0; i < octaves; ++i)
            m_octaves.emplace_back(baseCells << i, seed + unsigned(i));
    }

    double At(double x, double y) const
    {
        double sum = 0;
        double weight = 1;
        double total = 0;
        for (const PeriodicNoise& octave : m_octaves)
        {
            sum += weight * octave.At(x, y);
            total += weight;
            weight *= 0.5;
        }
        // With four octaves the weights are 1, 0.5, 0.25 and 0.125; dividing by their sum, 1.875,
        // brings the result back to 0..1.
        return sum / total;
    }

private:
    std::vector<PeriodicNoise> m_octaves;
};

// Mixes two colours by t in 0..1.
QRgb Mix(const QColor& dark, const QColor& light, double t)
{
    // Some shades pass values outside the range: Clouds can reach from -0.2 to 1.2, Stucco up to
    // 1.3.
    t = std::max(0.0, std::min(1.0, t));
    return qRgb(int(std::lround(dark.red() + (light.red() - dark.red()) * t)),
                int(std::lround(dark.green() + (light.green() - dark.green()) * t)),
                int(std::lround(dark.blue() + (light.blue() - dark.blue()) * t)));
}

using Shade = std::function<QRgb(int x, int y)>;

struct Texture
{
    const char* file;
    Shade shade;
};

std::vector<Texture> Textures()
{
    // The shades below capture these by copy, so they stay usable after this function has
    // returned.
    const Fractal fine(16, 4, 11);
    const Fractal coarse(4, 5, 23);
    const Fractal grain(8, 3, 37);
    return {
        {"Canvas.jpg",
         [=](int x, int y) {
             // Over-and-under threads: the warp shows where the weft dips.
             const double warp = 0.5 + 0.5 * std::sin(TwoPi * x / 8.0);
             const double weft = 0.5 + 0.5 * std::sin(TwoPi * y / 8.0);
             // Squares of 8 x 8 pixels alternate between warp and weft. The tile holds 32 of them
             // across, an even number, so the alternation carries on over the edge.
             const bool over = ((x / 8) + (y / 8)) % 2 == 0;
             const double thread = over ? warp : weft;
             return Mix(QColor(168, 150, 118), QColor(236, 226, 204), 0.55 * thread + 0.45 * fine.At(x, y));
         }},
        {"Paper.jpg", [=](int x, int y) { return Mix(QColor(214, 208, 194), QColor(252, 250, 244), fine.At(x, y)); }},
        {"Clouds.jpg",
         [=](int x, int y) { return Mix(QColor(92, 132, 196), QColor(246, 248, 252), coarse.At(x, y) * 1.4 - 0.2); }},
        {"Marble.jpg",
         [=](int x, int y) {
             // The sine runs through two whole periods across the tile on each axis and the noise
             // wraps, so the veins meet at the edges. The noise shifts the phase by up to 9
             // radians, which bends the stripes.
             const double vein = std::sin(TwoPi * (x + y) / TileSize * 2 + 9 * coarse.At(x, y));
             // An exponent below 1 lifts the middle tones, 0.5 to about 0.78, so dark colour
             // remains only near the bottom of the wave.
             return Mix(QColor(120, 118, 124), QColor(240, 238, 234), std::pow(0.5 + 0.5 * vein, 0.35));
         }},
        {"WoodGrain.jpg",
         [=](int x, int y) {
             const double rings = std::sin(TwoPi * x / TileSize * 9 + 6 * coarse.At(x, y));
             return Mix(QColor(110, 66, 34), QColor(196, 142, 88), 0.6 * (0.5 + 0.5 * rings) + 0.4 * grain.At(x, y));
         }},
        {"Bricks.jpg",
         [=](int x, int y) {
             // Rows of 32 pixels, every other row shifted by half a brick.
             const int row = y / 32;
             // Bricks are 64 pixels wide: in row 1, x = 32 gives bx = 0, the left edge of a brick.
             // Eight rows and four bricks fill the tile exactly.
             const int bx = (x + (row % 2) * 32) % 64;
             // Only the top and left three pixels of a brick are mortar; its neighbours supply the
             // other two sides.
             const bool mortar = y % 32 < 3 || bx < 3;
             if (mortar)
                 return Mix(QColor(150, 146, 138), QColor(196, 192, 184), fine.At(x, y));
             return Mix(QColor(128, 46, 30), QColor(190, 92, 62), 0.5 * grain.At(x, y) + 0.5 * fine.At(x, y));
         }},
        {"Burlap.jpg",
         [=](int x, int y) {
             const bool gapX = x % 6 == 0;
             const bool gapY = y % 6 == 0;
             // Tripling x squeezes the grain across the tile, so its fibres look drawn out from
             // top to bottom.
             const double fibre = grain.At(x * 3 % TileSize, y) * 0.5 + fine.At(x, y) * 0.5;
             return Mix(QColor(92, 72, 42), QColor(200, 170, 118), gapX && gapY ? 0.1 : (gapX || gapY ? 0.45 : fibre));
         }},
        {"Stucco.jpg",
         [=](int x, int y) {
             // The exponent lowers the middle tones, 0.5 to about 0.22, so that the peaks of the
             // fine noise stand out as bumps.
             const double bump = std::pow(fine.At(x, y), 2.2) + 0.3 * coarse.At(x, y);
             return Mix(QColor(176, 170, 160), QColor(244, 240, 232), bump);
         }},
    };
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (const Texture& texture : Textures())
    {
        // This format takes 32 bits per pixel, so a scan line can be filled as an array of QRgb.
        QImage image(TileSize, TileSize, QImage::Format_RGB32);
        for (int y = 0; y < TileSize; ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < TileSize; ++x)
                line[x] = texture.shade(x, y);
        }
        const QString path = folder.filePath(QString::fromLatin1(texture.file));
        if (!image.save(path, "JPG", 92))
        {
            // The loop goes on after a failure, so one run names each texture that could not be
            // written and still saves the rest.
            std::fprintf(stderr, "Cannot write the texture %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

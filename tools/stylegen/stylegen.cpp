// stylegen: draws the default style's images from their vector descriptions.
//
//   stylegen <shapes folder> <output folder>
//
// Reads every *.shapes file of the folder (in name order) and writes, into
// the output folder:
//   image <name> <w> <h>            <name>.tga (32-bit, straight alpha)
//   strip <name> <side> <frames>    <name>.tga: square frames stacked top to
//                                   bottom; with "alpha" after the count the
//                                   colours go to a 24-bit image and the
//                                   alpha, each frame as the difference to
//                                   the one above plus 128, to <name>alpha.deltas
//   mask <name> <w> <h>             <name>.mask (8-bit coverage, MASK stream)
//   icon <name>                     icon16/<name>.mask and icon32/<name>.mask,
//                                   drawn on a grid of 16 units
//   cursor <kind> <name> <w> <h>    cursor/<kind>.tga
// and, last, stylegen.stamp.
//
// Inside a picture, one command a line ('#' starts a comment; numbers may be
// separated by blanks or commas; in a strip any number may be written a~b,
// going from a in the first frame to b in the last):
//   color RRGGBB[AA]                paint with one colour
//   vgradient y0 RRGGBB[AA] y1 RRGGBB[AA]   paint varying from y0 to y1
//   cut / paint                     later shapes erase / paint again
//   turn cx cy degrees              later shapes turned clockwise about (cx, cy)
//   fill x y x y ...                polygon (non-zero winding)
//   line w x y x y ...              polyline of width w, round caps and joins
//   rect x0 y0 x1 y1                rectangle between the two corners
//   rrect x0 y0 x1 y1 r             the same with corners of radius r
//   frame x0 y0 x1 y1 r w           outline of width w inside that rectangle
//   disc cx cy r                    filled circle
//   ring cx cy r w                  circle line of width w centred on radius r
//   arc cx cy r w a0 a1             part of that line from a0 to a1 degrees,
//                                   clockwise from 12 o'clock, round ends
// Coordinates are continuous: pixel (i, j) covers [i, i + 1) x [j, j + 1).
// Each pixel is sampled 8 x 8 times, so the output is anti-aliased and the
// same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSamples = 8; // per axis
constexpr double kPi = 3.14159265358979323846;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba ParseColor(const std::string& text) {
    if (text.size() != 6 && text.size() != 8) throw Failure("bad colour \"" + text + "\"");
    auto channel = [&](size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0; };
    return Rgba{channel(0), channel(2), channel(4), text.size() == 8 ? channel(6) : 1.0};
}

// A point inside test in picture units.
struct Shape {
    enum Kind { kFill, kLine, kRect, kRoundRect, kFrame, kDisc, kRing, kArc } kind;
    std::vector<double> v; // the numbers of the command
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    static double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = ax + t * dx - px, ey = ay + t * dy - py;
        return std::sqrt(ex * ex + ey * ey);
    }
    // Inside the rectangle x0..x1, y0..y1 with corners of radius r.
    static bool InRoundRect(double px, double py, double x0, double y0, double x1, double y1, double r) {
        if (px < x0 || px > x1 || py < y0 || py > y1) return false;
        r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
        if (r <= 0) return true;
        const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
    // Degrees clockwise from 12 o'clock, 0..360.
    static double Angle(double dx, double dy) {
        double a = std::atan2(dx, -dy) * 180 / kPi;
        return a < 0 ? a + 360 : a;
    }

    bool Contains(double px, double py) const {
        switch (kind) {
        case kFill: {
            int winding = 0;
            const size_t n = v.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                const double ax = v[2 * i], ay = v[2 * i + 1];
                const double bx = v[2 * ((i + 1) % n)], by = v[2 * ((i + 1) % n) + 1];
                const double cross = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
                if (ay <= py && by > py && cross > 0) ++winding;
                if (ay > py && by <= py && cross < 0) --winding;
            }
            return winding != 0;
        }
        case kLine: {
            const double half = v[0] / 2;
            for (size_t i = 1; i + 3 < v.size(); i += 2)
                if (SegmentDistance(px, py, v[i], v[i + 1], v[i + 2], v[i + 3]) <= half) return true;
            return v.size() == 3 && SegmentDistance(px, py, v[1], v[2], v[1], v[2]) <= half;
        }
        case kRect:
            return px >= std::min(v[0], v[2]) && px < std::max(v[0], v[2]) && py >= std::min(v[1], v[3]) &&
                   py < std::max(v[1], v[3]);
        case kRoundRect:
            return InRoundRect(px, py, v[0], v[1], v[2], v[3], v[4]);
        case kFrame: {
            const double w = v[5];
            return InRoundRect(px, py, v[0], v[1], v[2], v[3], v[4]) &&
                   !InRoundRect(px, py, v[0] + w, v[1] + w, v[2] - w, v[3] - w, std::max(v[4] - w, 0.0));
        }
        case kDisc:
            return (px - v[0]) * (px - v[0]) + (py - v[1]) * (py - v[1]) <= v[2] * v[2];
        case kRing: {
            const double d = std::hypot(px - v[0], py - v[1]);
            return std::fabs(d - v[2]) <= v[3] / 2;
        }
        case kArc: {
            const double cx = v[0], cy = v[1], r = v[2], half = v[3] / 2;
            double a0 = v[4], a1 = v[5];
            if (a1 < a0) std::swap(a0, a1);
            if (a1 - a0 <= 0) return false;
            const double d = std::hypot(px - cx, py - cy);
            if (std::fabs(d - r) <= half) {
                if (a1 - a0 >= 360) return true;
                double a = Angle(px - cx, py - cy);
                const double from = std::fmod(std::fmod(a0, 360) + 360, 360);
                double rel = a - from;
                if (rel < 0) rel += 360;
                if (rel <= a1 - a0) return true;
            }
            for (double e : {a0, a1}) {
                const double rad = e * kPi / 180;
                const double ex = cx + r * std::sin(rad), ey = cy - r * std::cos(rad);
                if ((px - ex) * (px - ex) + (py - ey) * (py - ey) <= half * half) return true;
            }
            return false;
        }
        }
        return false;
    }

    void ComputeBounds() {
        auto box = [&](double x0, double y0, double x1, double y1) {
            minX = std::min(x0, x1);
            maxX = std::max(x0, x1);
            minY = std::min(y0, y1);
            maxY = std::max(y0, y1);
        };
        switch (kind) {
        case kFill:
        case kLine: {
            const size_t first = kind == kLine ? 1 : 0;
            const double grow = kind == kLine ? v[0] / 2 : 0;
            minX = minY = 1e300;
            maxX = maxY = -1e300;
            for (size_t i = first; i + 1 < v.size(); i += 2) {
                minX = std::min(minX, v[i] - grow);
                maxX = std::max(maxX, v[i] + grow);
                minY = std::min(minY, v[i + 1] - grow);
                maxY = std::max(maxY, v[i + 1] + grow);
            }
            break;
        }
        case kRect:
        case kRoundRect:
        case kFrame:
            box(v[0], v[1], v[2], v[3]);
            break;
        case kDisc:
            box(v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2]);
            break;
        case kRing:
        case kArc: {
            const double r = v[2] + v[3] / 2;
            box(v[0] - r, v[1] - r, v[0] + r, v[1] + r);
            break;
        }
        }
    }
};

// One picture being drawn: straight-alpha colours in 0..1.
class Canvas {
public:
    Canvas(int width, int height) : w(width), h(height), px((size_t)width * height) {}

    int w, h;
    std::vector<Rgba> px;

    // Coverage of the shape for every pixel in its bounds, then cov(x, y)
    // handed to the blend.
    template <class Blend>
    void Draw(const Shape& shape, double scale, double turnX, double turnY, double turn, Blend&& blend) {
        const double c = std::cos(turn * kPi / 180), s = std::sin(turn * kPi / 180);
        int x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;
        if (turn == 0) {
            x0 = std::max(0, (int)std::floor(shape.minX * scale) - 1);
            y0 = std::max(0, (int)std::floor(shape.minY * scale) - 1);
            x1 = std::min(w - 1, (int)std::ceil(shape.maxX * scale) + 1);
            y1 = std::min(h - 1, (int)std::ceil(shape.maxY * scale) + 1);
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int j = 0; j < kSamples; ++j)
                    for (int i = 0; i < kSamples; ++i) {
                        double ux = (x + (i + 0.5) / kSamples) / scale;
                        double uy = (y + (j + 0.5) / kSamples) / scale;
                        if (turn != 0) {
                            // The shape turns clockwise: the sample turns back.
                            const double dx = ux - turnX, dy = uy - turnY;
                            ux = turnX + dx * c + dy * s;
                            uy = turnY - dx * s + dy * c;
                        }
                        hits += shape.Contains(ux, uy);
                    }
                if (hits) blend(px[(size_t)y * w + x], hits / double(kSamples * kSamples), (y + 0.5) / scale);
            }
    }
};

uint8_t Quantise(double v) {
    return (uint8_t)std::clamp((int)std::lround(v * 255), 0, 255);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw Failure("cannot write " + path.string());
}

void PutWord(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += (char)(v >> (8 * i));
}

std::string Tga(const Canvas& canvas, bool withAlpha) {
    std::string out(18, '\0');
    out[2] = 2; // true colour, not packed
    out[12] = (char)(canvas.w & 0xFF);
    out[13] = (char)(canvas.w >> 8);
    out[14] = (char)(canvas.h & 0xFF);
    out[15] = (char)(canvas.h >> 8);
    out[16] = withAlpha ? 32 : 24;
    out[17] = withAlpha ? 0x28 : 0x20; // first row on top, 8 alpha bits
    for (const Rgba& p : canvas.px) {
        // Colour under no coverage is black: the bytes stay the same whatever was erased.
        const bool clear = Quantise(p.a) == 0;
        out += (char)(clear ? 0 : Quantise(p.b));
        out += (char)(clear ? 0 : Quantise(p.g));
        out += (char)(clear ? 0 : Quantise(p.r));
        if (withAlpha) out += (char)Quantise(p.a);
    }
    return out;
}

std::string Mask(const Canvas& canvas) {
    std::string out;
    PutWord(out, 0x4B53414D); // "MASK"
    PutWord(out, (uint32_t)canvas.w);
    PutWord(out, (uint32_t)canvas.h);
    PutWord(out, 0);
    PutWord(out, 0);
    for (const Rgba& p : canvas.px)
        out += (char)Quantise(p.a);
    return out;
}

// Alpha of a strip, each frame below the first as its difference to the one above.
std::string AlphaDeltas(const Canvas& canvas, int side) {
    std::string out;
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x) {
            const int a = Quantise(canvas.px[(size_t)y * canvas.w + x].a);
            const int above = y >= side ? Quantise(canvas.px[(size_t)(y - side) * canvas.w + x].a) : 128;
            out += (char)(uint8_t)(a - above + 128);
        }
    return out;
}

// The commands of one picture, as read.
struct Picture {
    std::string kind, name, source;
    int width = 0, height = 0, frames = 1, kindIndex = -1;
    bool separateAlpha = false;
    std::vector<std::vector<std::string>> commands;
};

double Number(const std::string& text, double t) {
    const size_t tilde = text.find('~');
    try {
        if (tilde == std::string::npos) return std::stod(text);
        const double a = std::stod(text.substr(0, tilde)), b = std::stod(text.substr(tilde + 1));
        return a + (b - a) * t;
    } catch (const std::logic_error&) {
        throw Failure("bad number \"" + text + "\"");
    }
}

// Draws one frame (t from 0 to 1 over a strip) into the canvas rows from top.
void DrawFrame(const Picture& pic, Canvas& canvas, int top, double scale, double t) {
    Rgba solid{1, 1, 1, 1};
    bool gradient = false;
    double gy0 = 0, gy1 = 1;
    Rgba g0, g1;
    bool cut = false;
    double turnX = 0, turnY = 0, turn = 0;
    const bool coverageOnly = pic.kind == "mask" || pic.kind == "icon";
    Canvas frame(canvas.w, pic.kind == "strip" ? pic.width : canvas.h);
    for (const auto& cmd : pic.commands) {
        const std::string& op = cmd[0];
        auto numbers = [&](size_t from) {
            std::vector<double> v;
            for (size_t i = from; i < cmd.size(); ++i)
                v.push_back(Number(cmd[i], t));
            return v;
        };
        auto need = [&](size_t count, bool exact) {
            if (cmd.size() - 1 < count || (exact && cmd.size() - 1 != count))
                throw Failure(pic.source + ": " + pic.name + ": wrong number of values for " + op);
        };
        if (op == "color") {
            need(1, true);
            solid = ParseColor(cmd[1]);
            gradient = false;
            continue;
        }
        if (op == "vgradient") {
            need(4, true);
            gy0 = Number(cmd[1], t);
            g0 = ParseColor(cmd[2]);
            gy1 = Number(cmd[3], t);
            g1 = ParseColor(cmd[4]);
            gradient = true;
            continue;
        }
        if (op == "cut" || op == "paint") {
            cut = op == "cut";
            continue;
        }
        if (op == "turn") {
            need(3, true);
            const std::vector<double> v = numbers(1);
            turnX = v[0];
            turnY = v[1];
            turn = v[2];
            continue;
        }
        static const std::map<std::string, std::pair<Shape::Kind, int>> kShapes = {
            {"fill", {Shape::kFill, -6}},      {"line", {Shape::kLine, -3}},  {"rect", {Shape::kRect, 4}},
            {"rrect", {Shape::kRoundRect, 5}}, {"frame", {Shape::kFrame, 6}}, {"disc", {Shape::kDisc, 3}},
            {"ring", {Shape::kRing, 4}},       {"arc", {Shape::kArc, 6}}};
        const auto found = kShapes.find(op);
        if (found == kShapes.end()) throw Failure(pic.source + ": " + pic.name + ": unknown command " + op);
        const int count = found->second.second;
        need((size_t)std::abs(count), count > 0);
        Shape shape{found->second.first, numbers(1)};
        if (shape.kind == Shape::kFill && shape.v.size() % 2) throw Failure(pic.name + ": odd point list");
        if (shape.kind == Shape::kLine && shape.v.size() % 2 == 0)
            throw Failure(pic.name + ": odd point list");
        shape.ComputeBounds();
        frame.Draw(shape, scale, turnX, turnY, turn, [&](Rgba& dst, double cov, double uy) {
            if (cut) {
                dst.a *= 1 - cov;
                return;
            }
            Rgba src = solid;
            if (gradient) {
                const double k = gy1 == gy0 ? 0 : std::clamp((uy - gy0) / (gy1 - gy0), 0.0, 1.0);
                src = Rgba{g0.r + (g1.r - g0.r) * k, g0.g + (g1.g - g0.g) * k, g0.b + (g1.b - g0.b) * k,
                           g0.a + (g1.a - g0.a) * k};
            }
            if (coverageOnly) src = Rgba{1, 1, 1, 1};
            const double sa = src.a * cov;
            const double a = sa + dst.a * (1 - sa);
            if (a <= 0) return;
            auto mix = [&](double s, double d) { return (s * sa + d * dst.a * (1 - sa)) / a; };
            dst = Rgba{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
        });
    }
    std::copy(frame.px.begin(), frame.px.end(), canvas.px.begin() + (size_t)top * canvas.w);
}

std::vector<Picture> ReadShapes(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw Failure("cannot read " + file.string());
    std::vector<Picture> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        std::vector<std::string> cmd;
        for (std::string w; words >> w;)
            cmd.push_back(w);
        if (cmd.empty()) continue;
        const std::string where = file.filename().string() + ":" + std::to_string(number);
        auto size = [&](size_t i) {
            const int v = i < cmd.size() ? std::atoi(cmd[i].c_str()) : 0;
            if (v < 1 || v > 4096) throw Failure(where + ": bad size");
            return v;
        };
        const std::string& op = cmd[0];
        if (op == "image" || op == "mask" || op == "icon" || op == "cursor" || op == "strip") {
            Picture pic;
            pic.kind = op;
            pic.source = where;
            size_t at = 1;
            if (op == "cursor") {
                pic.kindIndex = cmd.size() > 1 ? std::atoi(cmd[1].c_str()) : -1;
                if (pic.kindIndex < 0 || pic.kindIndex > 15 ||
                    cmd[1].find_first_not_of("0123456789") != std::string::npos)
                    throw Failure(where + ": bad cursor kind");
                at = 2;
            }
            if (cmd.size() <= at) throw Failure(where + ": missing name");
            pic.name = cmd[at];
            if (op == "icon") {
                pic.width = pic.height = 16;
            } else if (op == "strip") {
                pic.width = size(at + 1);
                pic.frames = size(at + 2);
                pic.height = pic.width * pic.frames;
                pic.separateAlpha = cmd.size() > at + 3 && cmd[at + 3] == "alpha";
            } else {
                pic.width = size(at + 1);
                pic.height = size(at + 2);
            }
            out.push_back(pic);
            continue;
        }
        if (out.empty()) throw Failure(where + ": command outside a picture");
        out.back().commands.push_back(cmd);
    }
    return out;
}

void Render(const Picture& pic, const fs::path& outDir) {
    if (pic.kind == "icon") {
        for (int size : {16, 32}) {
            Canvas canvas(size, size);
            DrawFrame(pic, canvas, 0, size / 16.0, 0);
            WriteFile(outDir / ("icon" + std::to_string(size)) / (pic.name + ".mask"), Mask(canvas));
        }
        return;
    }
    Canvas canvas(pic.width, pic.height);
    for (int f = 0; f < pic.frames; ++f)
        DrawFrame(pic, canvas, f * (pic.kind == "strip" ? pic.width : 0), 1.0,
                  pic.frames > 1 ? f / double(pic.frames - 1) : 0);
    if (pic.kind == "mask") {
        WriteFile(outDir / (pic.name + ".mask"), Mask(canvas));
    } else if (pic.kind == "cursor") {
        WriteFile(outDir / "cursor" / (std::to_string(pic.kindIndex) + ".tga"), Tga(canvas, true));
    } else if (pic.separateAlpha) {
        WriteFile(outDir / (pic.name + ".tga"), Tga(canvas, false));
        WriteFile(outDir / (pic.name + "alpha.deltas"), AlphaDeltas(canvas, pic.width));
    } else {
        WriteFile(outDir / (pic.name + ".tga"), Tga(canvas, true));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stylegen <shapes folder> <output folder>\n");
        return 2;
    }
    try {
        const fs::path shapes(argv[1]), outDir(argv[2]);
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(shapes))
            if (entry.is_regular_file() && entry.path().extension() == ".shapes")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::map<std::string, std::string> seen; // output name -> where it was defined
        for (const fs::path& file : files)
            for (const Picture& pic : ReadShapes(file)) {
                const std::string key =
                    pic.kind == "icon" ? "icon:" + pic.name
                                       : (pic.kind == "cursor" ? "cursor:" + std::to_string(pic.kindIndex)
                                                               : "file:" + pic.name);
                if (!seen.emplace(key, pic.source).second)
                    throw Failure(pic.source + ": " + pic.name + " is defined twice");
                Render(pic, outDir);
            }
        WriteFile(outDir / "stylegen.stamp", "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stylegen: %s\n", e.what());
        return 1;
    }
    return 0;
}

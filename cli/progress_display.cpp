#include "cli/progress_display.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

std::string FormatSongTime(double seconds) {
    const long tenths = std::lround(std::max(seconds, 0.0) * 10);
    const long minutes = tenths / 600;
    char text[32];
    if (minutes >= 60) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%ld", minutes / 60, minutes % 60, tenths / 10 % 60,
                      tenths % 10);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld.%ld", minutes, tenths / 10 % 60, tenths % 10);
    }
    return text;
}

std::string FormatProgressLine(const ProgressState& state) {
    const double fraction = std::clamp(state.fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    char text[128];
    std::snprintf(text, sizeof text, "order %3d/%-3d  row %2d  %s  [%s%s]", state.order, state.orderCount, state.row,
                  FormatSongTime(state.seconds).c_str(), std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kBarWidth - filled), '.').c_str());
    return text;
}

void ProgressDisplay::Update(const ProgressState& state) {
    if (!m_terminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (m_drawn && now - m_lastDraw < kRedrawInterval) return;
    m_lastDraw = now;
    m_drawn = true;
    std::fprintf(m_terminal, "\r%s\033[K", FormatProgressLine(state).c_str());
    std::fflush(m_terminal);
}

void ProgressDisplay::Clear() {
    if (!m_terminal || !m_drawn) return;
    std::fputs("\r\033[K", m_terminal);
    m_drawn = false;
}

void ProgressDisplay::Summary(const std::string& text) {
    if (!m_terminal) return;
    Clear();
    std::fprintf(m_terminal, "%s\n", text.c_str());
    std::fflush(m_terminal);
}

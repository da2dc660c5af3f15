// The progress line on a terminal: order, row, song time and a bar, redrawn in place.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

struct ProgressState {
    int order;       // 1-based position in the order list
    int orderCount;
    int row;         // row being played, 0..63
    double seconds;  // audio rendered so far
    double fraction; // 0..1 for the bar
};

// "1:05.3"; hours are added past 59:59.9.
std::string FormatSongTime(double seconds);
std::string FormatProgressLine(const ProgressState& state);

class ProgressDisplay {
public:
    // Shows nothing when `terminal` is null.
    explicit ProgressDisplay(std::FILE* terminal) : m_terminal(terminal) {}

    // Redraws the line, at most ten times a second.
    void Update(const ProgressState& state);
    // Clears the line and prints `text` on a line of its own.
    void Summary(const std::string& text);
    // Clears the line, so that a message can follow on a clean line.
    void Clear();

private:
    std::FILE* m_terminal;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

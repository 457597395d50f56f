#include "unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kContext = 3;

// Past this many cells the middle of a change is shown as removed and added
// whole: a longest common run would cost more memory than the texts.
constexpr std::size_t kMostCells = std::size_t{1} << 22;

// The text's lines, each with its line end (LF, CR LF, or CR alone).
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool end = text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (end) {
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

enum class Step : std::uint8_t { kKeep, kRemove, kAdd };

// The steps from a to b: a longest common run of the lines between the
// common head and tail.
std::vector<Step> StepsBetween(const std::vector<std::string_view> &a, const std::vector<std::string_view> &b) {
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    std::vector<Step> steps(head, Step::kKeep);
    if (n * m == 0 || n * m > kMostCells) {
        steps.insert(steps.end(), n, Step::kRemove);
        steps.insert(steps.end(), m, Step::kAdd);
    } else {
        // common[i][j]: the longest common run of a's middle from i and b's from j.
        std::vector<std::uint32_t> common((n + 1) * (m + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t & { return common[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                steps.push_back(Step::kKeep);
                ++i, ++j;
            } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
                steps.push_back(Step::kRemove);
                ++i;
            } else {
                steps.push_back(Step::kAdd);
                ++j;
            }
        }
    }
    steps.insert(steps.end(), tail, Step::kKeep);
    return steps;
}

void AppendLine(std::string &out, char mark, std::string_view line) {
    out += mark;
    out.append(line);
    if (line.empty() || (line.back() != '\n' && line.back() != '\r'))
        out += "\n\\ No newline at end of file\n";
}

// "start,count" of a hunk's side; an empty side names the line before it.
std::string Range(std::size_t first, std::size_t count) {
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

} // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string &name) {
    if (before == after)
        return {};
    std::vector<std::string_view> a = LinesOf(before), b = LinesOf(after);
    std::vector<Step> steps = StepsBetween(a, b);
    std::string out = "--- " + name + "\n+++ " + name + "\n";
    std::size_t s = 0, ai = 0, bi = 0; // step, and the lines of a and b before it
    while (s < steps.size()) {
        if (steps[s] == Step::kKeep) {
            ++s, ++ai, ++bi;
            continue;
        }
        // A hunk: from the context before this change to the context after
        // the last change that lies within twice the context of the one before.
        std::size_t lead = std::min(kContext, ai);
        std::size_t start = s - lead, end = s;
        for (std::size_t keeps = 0; end < steps.size() && keeps <= 2 * kContext; ++end)
            keeps = steps[end] == Step::kKeep ? keeps + 1 : 0;
        // end now lies past the run of keeps that ends the hunk; give back
        // what exceeds the context.
        std::size_t trailing = 0;
        while (trailing < end - s && steps[end - 1 - trailing] == Step::kKeep)
            ++trailing;
        end -= trailing - std::min(trailing, kContext);
        std::size_t aStart = ai - lead, bStart = bi - lead, aCount = 0, bCount = 0;
        for (std::size_t k = start; k < end; ++k) {
            aCount += steps[k] != Step::kAdd;
            bCount += steps[k] != Step::kRemove;
        }
        out += "@@ -" + Range(aStart, aCount) + " +" + Range(bStart, bCount) + " @@\n";
        std::size_t x = aStart, y = bStart;
        for (std::size_t k = start; k < end; ++k) {
            switch (steps[k]) {
            case Step::kKeep: AppendLine(out, ' ', a[x++]), ++y; break;
            case Step::kRemove: AppendLine(out, '-', a[x++]); break;
            case Step::kAdd: AppendLine(out, '+', b[y++]); break;
            }
        }
        s = end, ai = x, bi = y;
    }
    return out;
}

#include "editing/field_menu.hpp"

#include <algorithm>

#include "editing/field_editors.hpp"
#include "session/status_rows.hpp"

namespace talviron {

std::vector<int> MenuStops(const Layout& layout) {
    std::vector<int> stops;
    for (const StatusRow& row : AllStatusRows()) {
        if (LayoutHasRow(layout, row)) stops.push_back(row.row);
    }
    return stops;
}

namespace {

// The heading a row is under: the last one above it.
int SectionOf(int row) {
    int section = 0;
    for (const Heading& heading : StatusHeadings()) {
        if (heading.row < row) section = heading.row;
    }
    return section;
}

}  // namespace

int SectionStop(const std::vector<int>& stops, int selected, bool down) {
    const int count = static_cast<int>(stops.size());
    auto at = [&](int i) { return SectionOf(stops[static_cast<std::size_t>(i)]); };
    const int section = at(selected);
    if (down) {
        // The first row of the next section; the last row stays.
        for (int i = selected + 1; i < count; ++i) {
            if (at(i) != section) return i;
        }
        return count - 1;
    }
    // The first row of this section, or of the one before when already there.
    int first = selected;
    while (first > 0 && at(first - 1) == section) --first;
    if (first < selected) return first;
    if (first == 0) return 0;
    int previous = first - 1;
    while (previous > 0 && at(previous - 1) == at(first - 1)) --previous;
    return previous;
}

void SelectField(Console& console, Session& session) {
    DrawHelpLine(console);
    int selected = 0;
    for (bool done = false; !done;) {
        // An edit may have found another layout: its rows are the stops now.
        const std::vector<int> stops = MenuStops(*session.save.layout);
        const int count = static_cast<int>(stops.size());
        selected = std::min(selected, count - 1);
        int row = stops[static_cast<std::size_t>(selected)];
        console.PutText(0, row, Yellow, ">>");
        console.WaitForKey();
        int code = console.ReadKey();
        if (code == key::Escape) done = true;
        if (code == key::Space) EditField(console, session, row);
        if (code == key::Extended) {
            int scanCode = console.ReadKey();
            if (scanCode == scan::Down) ++selected;
            if (scanCode == scan::Up) --selected;
            if (scanCode == scan::Home) selected = 0;
            if (scanCode == scan::End) selected = count - 1;
            if (scanCode == scan::PageDown || scanCode == scan::PageUp) {
                selected = SectionStop(stops, selected, scanCode == scan::PageDown);
            }
        }
        if (selected < 0) selected = count - 1;
        if (selected >= count) selected = 0;
        console.PutText(0, row, Yellow, "  ");
    }
}

}  // namespace talviron

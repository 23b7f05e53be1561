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
        }
        if (selected < 0) selected = count - 1;
        if (selected >= count) selected = 0;
        console.PutText(0, row, Yellow, "  ");
    }
}

}  // namespace talviron

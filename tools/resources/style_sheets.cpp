/*
 * Keeps the two style sheets as constant text with CR LF line ends. StyleSheet returns the screen
 * sheet for 0 and the print sheet for any other number. Their selectors match the class names and
 * ids the pages write.
 */
#include "resources/style_sheets.h"

namespace trivane::resources {

namespace {

// naglowek, tresc, menu, lista, formularz, stopka and czas are the names Head, Tail and the page
// bodies write. tr.zaznaczony is the row highlight that the pages' zaznacz script toggles.
constexpr char kScreen[] =
    "body { margin: 0; font-family: Verdana, Arial, sans-serif; font-size: 14px;\r\n"
    "  color: #1c2430; background: #f4f6f9; }\r\n"
    ".naglowek { display: flex; align-items: center; gap: 12px; padding: 8px 16px;\r\n"
    "  color: #ffffff; background: #0b2a55; }\r\n"
    ".naglowek h1 { flex: 1; margin: 0; font-size: 20px; font-weight: normal; }\r\n"
    "#czas { font-family: monospace; font-size: 16px; }\r\n"
    ".tresc { max-width: 760px; margin: 16px auto; padding: 0 16px; }\r\n"
    "a { color: #1f6fd1; text-decoration: none; }\r\n"
    "a:hover { text-decoration: underline; }\r\n"
    "ul.menu { list-style: none; padding: 0; columns: 2; }\r\n"
    "ul.menu li { margin: 4px 0; }\r\n"
    "table { border-collapse: collapse; width: 100%; background: #ffffff; }\r\n"
    "th, td { padding: 4px 8px; border-bottom: 1px solid #d5dbe3; text-align: left; }\r\n"
    "th { color: #ffffff; background: #1f6fd1; }\r\n"
    "tr.zaznaczony td { background: #fff4cc; }\r\n"
    "table.lista tr { cursor: pointer; }\r\n"
    "input { font: inherit; padding: 2px 4px; }\r\n"
    "input[type=submit] { margin-top: 8px; padding: 4px 16px; color: #ffffff;\r\n"
    "  background: #1f6fd1; border: 0; border-radius: 3px; }\r\n"
    ".stopka { margin: 24px 16px 8px; font-size: 11px; color: #6b7686; text-align: center; }\r\n";

// Pages link this sheet with media print after the screen sheet, so it only overrides. It hides
// the logo, clock, menu, buttons and footer, and drops colour backgrounds.
constexpr char kPrint[] =
    "body { font-family: serif; font-size: 11pt; color: #000000; background: #ffffff; }\r\n"
    ".naglowek { color: #000000; background: none; border-bottom: 2px solid #000000; }\r\n"
    ".naglowek img, #czas, ul.menu, input[type=submit], .stopka { display: none; }\r\n"
    "th { color: #000000; background: none; border-bottom: 2px solid #000000; }\r\n"
    "a { color: #000000; }\r\n";

}  // namespace

// Any number but 0, negatives included, gives the print sheet.
std::string StyleSheet(int number) {
  return number == 0 ? kScreen : kPrint;
}

}  // namespace trivane::resources

/*
 * Builds the controller's placeholder pages as text. Each page collects its lines in a TPage: Head
 * writes the document head, the clock script with the page's own functions and the header bar,
 * then the page adds its table or form, and Tail closes the frame. ControllerPage sends 0 to the
 * login form, 1 to the menu, 12 to the logout page and all other numbers to BoardPage. BoardPage
 * reads the kBoardPages entry at number − 2 and writes either numbered rows or a form from
 * FormRows. Links and image sources between files come from PageName and GraphicName.
 */
#include "resources/pages.h"

#include <array>
#include <vector>

namespace trivane::resources {

namespace {

// What a board page lists: rows "Label N" with a state graphic and a value, per board. The
// F405 board's pages show its own graphics (84 on).
struct TPageKind {
  const char* Title;
  const char* Intro;
  const char* RowLabel;  // nullptr: the page is a form, see FormRows
  // Rows listed on the F101 (KVA) and F405 (KVB) page; both are 0 for forms.
  int RowsF101;
  int RowsF405;
  int GraphicF101;  // number of the graphic shown in each row
  int GraphicF405;
  // Text shown in the value column of every row; nullptr for forms.
  const char* Value;
};

// Pages 2 to 11; the F405 board has more of every kind of circuit.
constexpr std::array<TPageKind, 10> kBoardPages = {{
    {"Wejścia cyfrowe", "Stan wejść cyfrowych, odświeżany co sekundę.", "Wejście", 8, 16, 1, 84,
     "wyłączone"},
    {"Wyjścia cyfrowe", "Kliknij wyjście, aby zmienić jego stan.", "Wyjście", 8, 16, 9, 85,
     "wyłączone"},
    {"Wejścia analogowe", "Wartości zmierzone na wejściach analogowych.", "Wejście analogowe", 2, 8,
     4, 86, "0,00 V"},
    {"Wyjścia analogowe", "Wartości zadane wyjść analogowych.", "Wyjście analogowe", 1, 4, 12, 87,
     "0,00 V"},
    {"Zmienne liczbowe", "Bieżące wartości zmiennych liczbowych.", "Zmienna", 8, 16, 17, 88, "0"},
    {"Zmienne tekstowe", "Bieżące treści zmiennych tekstowych.", "Tekst", 4, 8, 25, 89, "—"},
    {"Zegar i kalendarz", "Data i godzina sterownika; zmiana wymaga hasła.", nullptr, 0, 0, 0, 0,
     nullptr},
    {"Ustawienia sieci", "Adresy sterownika w sieci lokalnej.", nullptr, 0, 0, 0, 0, nullptr},
    {"Moduły rozszerzeń Exm16", "Moduły dołączone do sterownika.", "Moduł Exm16 nr", 2, 4, 33, 90,
     "brak"},
    {"Stan sterownika", "Wersja oprogramowania, czas pracy i ostatnie błędy.", nullptr, 0, 0, 0, 0,
     nullptr},
}};

// One labelled input of a form page; Id serves as the input's id and name and as the label's for
// target, so it must be unique within a page.
struct TField {
  const char* Label;
  const char* Id;
  const char* Value;
};

// Reached only for the kinds whose RowLabel is nullptr, pages 8, 9 and 11; every number other than
// 8 and 9 falls to the status rows, so page 11 lands in default. The values are the same on both
// boards.
std::vector<TField> FormRows(int number) {
  switch (number) {
    case 8:
      return {{"Data", "data", "2024-01-01"},
              {"Godzina", "godzina", "00:00:00"},
              {"Strefa czasowa", "strefa", "UTC+01:00"}};
    case 9:
      return {{"Adres IP", "ip", "192.168.0.177"},
              {"Maska podsieci", "maska", "255.255.255.0"},
              {"Brama domyślna", "brama", "192.168.0.1"},
              {"Serwer DNS", "dns", "192.168.0.1"}};
    default:
      return {{"Wersja oprogramowania", "wersja", "V4.1.2d"},
              {"Numer seryjny", "numer", "—"},
              {"Czas pracy", "praca", "0 d 00:00"},
              {"Ostatni błąd", "blad", "brak"}};
  }
}

// Lines are kept apart and joined only in Text, which puts CR LF after every line including the
// last; a page with no lines gives an empty string.
class TPage {
 public:
  void Line(std::string text) { lines_.push_back(std::move(text)); }
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    return text;
  }

 private:
  std::vector<std::string> lines_;
};

// Pads to two digits and picks the suffix by number: 1 gives "01_gif", 84 gives "84_405_gif", so
// every graphic from 84 on is named as the F405 board's own.
std::string GraphicName(int number) {
  std::string name = std::to_string(number);
  if (name.size() < 2) name.insert(0, "0");
  return name + (number >= 84 ? "_405_gif" : "_gif");
}

// Everything up to the page's own content: the script sits in a comment block, so that a
// browser without scripts shows nothing of it and the resource area keeps its lines.
void Head(TPage& page, const std::string& title, const std::vector<std::string>& script) {
  page.Line("<!DOCTYPE html>");
  page.Line("<html lang=\"pl\">");
  page.Line("<head>");
  page.Line("<meta charset=\"windows-1250\">");
  page.Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  page.Line("<title>Trivane – " + title + "</title>");
  page.Line("<link rel=\"stylesheet\" href=\"00_css\">");
  page.Line("<link rel=\"stylesheet\" href=\"01_css\" media=\"print\">");
  page.Line("<script>");
  page.Line("<!--");
  page.Line("var odswiezanie = null;");
  page.Line("function zegar() {");
  page.Line("  var e = document.getElementById(\"czas\");");
  page.Line("  if (e) e.textContent = new Date().toLocaleTimeString(\"pl-PL\");");
  page.Line("}");
  // The page's own functions go between zegar and start, so they sit inside the same comment block
  // as the fixed script.
  for (const std::string& line : script) page.Line(line);
  page.Line("function start() {");
  page.Line("  zegar();");
  // The interval id is kept in odswiezanie; the clock updates the span "czas" once a second.
  page.Line("  odswiezanie = setInterval(zegar, 1000);");
  page.Line("}");
  page.Line("// -->");
  page.Line("</script>");
  page.Line("</head>");
  page.Line("<body onload=\"start()\">");
  page.Line("<div class=\"naglowek\">");
  // The logo is graphic 0, 32 × 32 pixels, the size Logo draws.
  page.Line("<img src=\"00_gif\" alt=\"Trivane\" width=\"32\" height=\"32\">");
  page.Line("<h1>" + title + "</h1>");
  page.Line("<span id=\"czas\"></span>");
  page.Line("</div>");
  // This div stays open for the page's content; Tail closes it, so every Head needs a matching
  // Tail.
  page.Line("<div class=\"tresc\">");
}

// Closes the content div opened by Head, then adds the footer, which the print sheet hides.
void Tail(TPage& page) {
  page.Line("</div>");
  page.Line(
      "<p class=\"stopka\">Strona zastępcza wbudowana w narzędzie serwisowe; "
      "sterownik wypełnia ją własnymi danymi.</p>");
  page.Line("</body>");
  page.Line("</html>");
}

// Common has no board part; it names the pages shared by both boards, such as the logout page.
std::string PageSuffix(TPageBoard board) {
  switch (board) {
    case TPageBoard::F101:
      return "_101_html_pl";
    case TPageBoard::F405:
      return "_405_html_pl";
    default:
      return "_html_pl";
  }
}

// For example, page 3 on F101 gives "n03_101_html_pl" and page 12 on Common gives "n12_html_pl".
std::string PageName(int number, TPageBoard board) {
  return (number < 10 ? "n0" : "n") + std::to_string(number) + PageSuffix(board);
}

void Menu(TPage& page, TPageBoard board) {
  page.Line("<ul class=\"menu\">");
  // Entry i links to page i + 2, the same offset BoardPage subtracts, so the menu order is the
  // order of kBoardPages.
  for (std::size_t i = 0; i < kBoardPages.size(); ++i) {
    const int number = static_cast<int>(i) + 2;
    page.Line("<li><a href=\"" + PageName(number, board) + "\">" + kBoardPages[i].Title +
              "</a></li>");
  }
  page.Line("<li><a href=\"" + PageName(12, TPageBoard::Common) + "\">Wyloguj</a></li>");
  page.Line("</ul>");
}

std::string LoginPage() {
  TPage page;
  Head(page, "Logowanie",
       {"function sprawdz() {", "  var h = document.getElementById(\"haslo\");",
        "  if (h.value.length == 0) {", "    alert(\"Wpisz hasło sterownika.\");",
        "    return false;", "  }", "  return true;", "}"});
  page.Line("<p>Podaj hasło, aby zarządzać sterownikiem.</p>");
  // The form posts to the menu page under its shared name; sprawdz stops the post while the
  // password is empty.
  page.Line("<form action=\"n01_html_pl\" method=\"post\" onsubmit=\"return sprawdz()\">");
  page.Line("<label for=\"haslo\">Hasło:</label>");
  page.Line("<input type=\"password\" id=\"haslo\" name=\"haslo\" maxlength=\"16\">");
  page.Line("<input type=\"submit\" value=\"Zaloguj\">");
  page.Line("</form>");
  Tail(page);
  return page.Text();
}

// One menu per board, under the labels BoardPage puts in its titles: KVA for F101, KVB for F405.
std::string MenuPage() {
  TPage page;
  Head(page, "Menu główne", {});
  page.Line("<p>Wybierz stronę sterownika KVA lub KVB.</p>");
  page.Line("<h2>KVA</h2>");
  Menu(page, TPageBoard::F101);
  page.Line("<h2>KVB</h2>");
  Menu(page, TPageBoard::F405);
  Tail(page);
  return page.Text();
}

std::string LogoutPage() {
  TPage page;
  // wroc does what the link's href does; onclick returns false so the browser does not follow the
  // link a second time.
  Head(page, "Wylogowano", {"function wroc() {", "  window.location = \"n00_html_pl\";", "}"});
  page.Line("<p>Sesja została zakończona.</p>");
  page.Line(
      "<p><a href=\"n00_html_pl\" onclick=\"wroc(); return false;\">Zaloguj ponownie</a></p>");
  Tail(page);
  return page.Text();
}

// The number must be 2 to 11, the ten entries of kBoardPages.
std::string BoardPage(int number, TPageBoard board) {
  const TPageKind& kind = kBoardPages[static_cast<std::size_t>(number - 2)];
  // Any board other than F405, Common included, gets the KVA page.
  const bool kvb = board == TPageBoard::F405;
  const std::string title = std::string(kind.Title) + (kvb ? " (KVB)" : " (KVA)");
  TPage page;
  if (kind.RowLabel) {
    // zaznacz toggles the class "zaznaczony" on row "w" + n, which the screen sheet highlights.
    Head(page, title,
         {"function zaznacz(n) {", "  var w = document.getElementById(\"w\" + n);",
          "  if (w) w.className = (w.className == \"zaznaczony\") ? \"\" : \"zaznaczony\";", "}"});
  } else {
    // zapisz asks for confirmation; returning false from onsubmit cancels the post.
    Head(page, title,
         {"function zapisz() {", "  if (!confirm(\"Zapisać zmiany w sterowniku?\")) return false;",
          "  return true;", "}"});
  }
  page.Line("<p>" + std::string(kind.Intro) + "</p>");
  if (kind.RowLabel) {
    page.Line("<table class=\"lista\">");
    page.Line("<tr><th>Nazwa</th><th>Stan</th><th>Wartość</th></tr>");
    // For example, page 2 on F405 lists 16 rows, each showing "84_405_gif"; on F101, 8 rows
    // showing "01_gif".
    const int rows = kvb ? kind.RowsF405 : kind.RowsF101;
    const std::string graphic = GraphicName(kvb ? kind.GraphicF405 : kind.GraphicF101);
    for (int n = 1; n <= rows; ++n) {
      const std::string id = std::to_string(n);
      // Row ids w1 to wN match the argument of zaznacz and the id it looks up.
      page.Line("<tr id=\"w" + id + "\" onclick=\"zaznacz(" + id + ")\"><td>" + kind.RowLabel +
                " " + id + "</td><td><img src=\"" + graphic + "\" alt=\"\" width=\"16\" " +
                "height=\"16\"></td><td>" + kind.Value + "</td></tr>");
    }
    page.Line("</table>");
  } else {
    // No action attribute, so the form posts back to the page's own address.
    page.Line("<form method=\"post\" onsubmit=\"return zapisz()\">");
    page.Line("<table class=\"formularz\">");
    for (const TField& field : FormRows(number)) {
      page.Line(std::string("<tr><td><label for=\"") + field.Id + "\">" + field.Label +
                "</label></td><td><input id=\"" + field.Id + "\" name=\"" + field.Id +
                "\" value=\"" + field.Value + "\"></td></tr>");
    }
    page.Line("</table>");
    page.Line("<input type=\"submit\" value=\"Zapisz\">");
    page.Line("</form>");
  }
  page.Line("<p><a href=\"n01_html_pl\">Powrót do menu</a></p>");
  Tail(page);
  return page.Text();
}

}  // namespace

// The board matters only for pages 2 to 11; 0, 1 and 12 ignore it.
std::string ControllerPage(int number, TPageBoard board) {
  if (number == 0) return LoginPage();
  if (number == 1) return MenuPage();
  if (number == 12) return LogoutPage();
  return BoardPage(number, board);
}

// The slot is printed as given, without a range check.
std::string UserPage(int slot) {
  const std::string number = std::to_string(slot);
  TPage page;
  Head(page, "Strona użytkownika " + number,
       {"function pokaz() {", "  var e = document.getElementById(\"opis\");",
        "  e.style.display = (e.style.display == \"none\") ? \"block\" : \"none\";", "}"});
  page.Line("<p>To miejsce na własną stronę nr " + number + ".</p>");
  page.Line("<p><a href=\"#\" onclick=\"pokaz(); return false;\">Jak ją zastąpić?</a></p>");
  page.Line(
      "<p id=\"opis\" style=\"display: none\">Wskaż własny plik w narzędziu zasobów "
      "użytkownika; zostanie wysłany do sterownika zamiast tej strony.</p>");
  // The image is named by slot and shown at 24 × 24, the size UserGraphic draws.
  page.Line("<img src=\"s" + number + "_gif\" alt=\"Grafika użytkownika " + number +
            "\" width=\"24\" height=\"24\">");
  Tail(page);
  return page.Text();
}

}  // namespace trivane::resources

/*
 * Holds the text lists as tables of UTF-8 strings, and TextList picks one by number and board.
 * Numbers from 30 come from kF405Only. A number listed in kByBoard takes that board's column. All
 * others come from kCommon. Join writes each line with CR LF after it. The empty entries in
 * kCommon are exactly the numbers kByBoard replaces, so TextList never returns them.
 */
#include "resources/text_lists.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace trivane::resources {

namespace {

using TLines = std::vector<const char*>;

// Lists 0 to 29 as both boards share them; the board rows below replace 03, 08, 09, 10, 15
// and 23.
const std::array<TLines, 30> kCommon = {{
    {"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"},
    {"Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec", "Lipiec", "Sierpień", "Wrzesień",
     "Październik", "Listopad", "Grudzień"},
    {"Wyłączony", "Włączony"},
    {},
    {"Normalny", "Impulsowy", "Opóźnione załączenie", "Opóźnione wyłączenie", "Migający"},
    {"°C", "%", "V", "mA", "kWh", "Pa", "l/min"},
    {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"},
    {"Brak", "Parzysta", "Nieparzysta"},
    {},
    {},
    {},
    {"Brak błędu", "Przekroczony czas odpowiedzi", "Błędna suma kontrolna", "Nieznane polecenie"},
    {"Brak połączenia z siecią", "Konflikt adresu IP", "Serwer czasu nie odpowiada",
     "Błąd wysyłania poczty"},
    {"Zanik zasilania", "Restart układu nadzorczego", "Błąd pamięci konfiguracji",
     "Przepełnienie stosu"},
    {"Gość", "Użytkownik", "Administrator"},
    {},
    {"UTC-01:00", "UTC", "UTC+01:00", "UTC+02:00", "UTC+03:00"},
    {"RRRR-MM-DD", "DD.MM.RRRR", "DD-MM-RRRR"},
    {"Polski", "Angielski", "Niemiecki", "Czeski"},
    {"Liczba całkowita", "Liczba ułamkowa", "Tekst", "Czas"},
    {"równe", "różne", "mniejsze", "większe", "mniejsze lub równe", "większe lub równe"},
    {"I", "LUB", "NIE", "ALBO", "Przerzutnik", "Licznik", "Zegar"},
    {"Załączenie", "Wyłączenie", "Zmiana stanu", "Przekroczenie progu"},
    {},
    {"Zapisano zmiany.", "Nie zapisano zmian.", "Błędne hasło.", "Brak uprawnień.",
     "Trwa zapis, proszę czekać."},
    {"Zapisz", "Anuluj", "Odśwież", "Wyloguj", "Powrót"},
    {"Zielony", "Czerwony", "Żółty", "Niebieski", "Szary"},
    {"Sekunda", "Minuta", "Godzina", "Dzień", "Tydzień"},
    {"Brak modułu", "Praca", "Błąd komunikacji", "Niezgodna wersja"},
    {"HTTP", "SNTP", "SMTP", "Modbus TCP"},
}};

// The lists that differ between the boards: the F405 board has more circuits and more memory.
struct TBoardList {
  // The kCommon index this entry replaces; TextList checks these before kCommon.
  int Number;
  TLines F101;
  TLines F405;
};

// The F101 column is always the shorter list, matching the fewer row counts of the F101 pages.
const std::array<TBoardList, 6> kByBoard = {{
    {3, {"Wejścia 1–8"}, {"Wejścia 1–8", "Wejścia 9–16"}},
    {8, {"Wyjścia 1–8"}, {"Wyjścia 1–8", "Wyjścia 9–16"}},
    {9, {"AI1", "AI2"}, {"AI1", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7", "AI8"}},
    {10, {"AO1"}, {"AO1", "AO2", "AO3", "AO4"}},
    {15, {"RS485"}, {"RS485", "RS232", "CAN"}},
    {23,
     {"Pamięć programu: 128 KB", "Pamięć danych: 16 KB"},
     {"Pamięć programu: 1 MB", "Pamięć danych: 192 KB"}},
}};

// The F405 board's own lists 30 to 36.
const std::array<TLines, 7> kF405Only = {{
    {"Licznik 1", "Licznik 2", "Licznik 3", "Licznik 4"},
    {"Karta pamięci nieobecna", "Karta pamięci gotowa", "Karta pamięci pełna"},
    {"Temperatura układu", "Napięcie zasilania", "Czas od startu"},
    {"Codziennie", "W dni robocze", "W weekendy", "Jednorazowo"},
    {"Rejestr pusty", "Rejestr zapełniony w połowie", "Rejestr pełny"},
    {"Alarm nieaktywny", "Alarm aktywny", "Alarm potwierdzony"},
    {"Chmura wyłączona", "Łączenie z chmurą", "Połączono z chmurą"},
}};

// An empty list gives an empty string; otherwise each line ends in CR LF, the last included.
std::string Join(const TLines& lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

}  // namespace

// Valid numbers are 0 to 36; from 30 the F405 table is used whatever the board.
std::string TextList(int number, TPageBoard board) {
  if (number >= 30) return Join(kF405Only[static_cast<std::size_t>(number - 30)]);
  for (const TBoardList& list : kByBoard) {
    // Any board other than F405, Common included, gets the F101 column.
    if (list.Number == number) return Join(board == TPageBoard::F405 ? list.F405 : list.F101);
  }
  return Join(kCommon[static_cast<std::size_t>(number)]);
}

// A single line starting with ";" as its heading, and no server entries.
std::string CloudList() {
  return "; Serwery usług w chmurze, jeden adres w wierszu\r\n";
}

}  // namespace trivane::resources

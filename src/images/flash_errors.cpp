/*
 * Turns a TImageError into a Polish UTF-16 message for the operator. Names arrive in UTF-8 and are
 * converted and quoted. Faults tied to a line share one prefix, and faults about an item may add
 * the source and the item number.
 */
#include <string>

#include "images/flash_images.h"
#include "link/utf16.h"

namespace trivane {

namespace {

// Gives the decimal digits of the value as UTF-16.
std::u16string Number(std::size_t value) {
  return Utf8ToUtf16(std::to_string(value));
}

std::u16string Quoted(const std::string& name) {
  return u"\"" + Utf8ToUtf16(name) + u"\"";
}

// The None value, and any value not listed, fall through to the generic text after the switch.
std::u16string CipherDetail(TCipherFault fault) {
  switch (fault) {
    case TCipherFault::BadBase64:
      return u"niepoprawny zapis Base64";
    case TCipherFault::NotWholeBlocks:
      return u"długość danych nie jest wielokrotnością bloku szyfru";
    case TCipherFault::BadCount:
      return u"niepoprawna liczba bajtów ostatniego bloku";
    case TCipherFault::LineTooLong:
      return u"linia za długa";
    case TCipherFault::TooManyLines:
      return u"za dużo linii";
    case TCipherFault::CipherUnavailable:
      return u"szyfr niedostępny";
    case TCipherFault::None:
      break;
  }
  return u"błąd odszyfrowania";
}

// "zasób "x", linia n: " for a damaged line of an image.
std::u16string AtLine(const TImageError& error) {
  // Line holds the 1-based number stored by the hex load.
  return u"Uszkodzony zasób " + Quoted(error.Source) + u", linia " + Number(error.Line) + u": ";
}

// " (pozycja n)" where the fault concerns an item of the resource area.
std::u16string ItemSuffix(const TImageError& error) {
  std::u16string text;
  // The source is left out when it is empty, as with add faults raised without a name.
  if (!error.Source.empty()) text += u" " + Quoted(error.Source);
  // Item −1 means no item, so nothing is appended.
  if (error.Item >= 0) text += u" (pozycja " + Number(static_cast<std::size_t>(error.Item)) + u")";
  return text;
}

}  // namespace

std::u16string ImageErrorText(const TImageError& error) {
  switch (error.Fault) {
    // No fault gives an empty text.
    case TImageFault::None:
      return {};
    case TImageFault::MissingResource:
      return u"Brak zasobu " + Quoted(error.Source) + u".";
    case TImageFault::UnreadableFile:
      return u"Nie można odczytać pliku " + Quoted(error.Source) + u".";
    case TImageFault::FileTooLarge:
      return u"Plik " + Quoted(error.Source) + u" jest większy niż obszar zasobów.";
    case TImageFault::DamagedLine:
      return AtLine(error) + CipherDetail(error.Cipher) + u".";
    case TImageFault::NotHexField:
      return AtLine(error) + u"pole rekordu nie jest liczbą szesnastkową.";
    case TImageFault::ShortRecord:
      return AtLine(error) + u"rekord za krótki.";
    case TImageFault::OutsideWindow:
      return u"Zasób " + Quoted(error.Source) + u" ma adres poza pamięcią Flash.";
    case TImageFault::DoesNotFit:
      return u"Zasób " + Quoted(error.Source) + u" nie mieści się w pamięci Flash.";
    case TImageFault::BadItemNumber:
      return u"Niepoprawny numer zasobu" + ItemSuffix(error) + u".";
    case TImageFault::BadItemSize:
      return u"Niepoprawny rozmiar zasobu" + ItemSuffix(error) + u".";
    case TImageFault::ItemOccupied:
      return u"Pozycja zasobu jest już zajęta" + ItemSuffix(error) + u".";
    case TImageFault::PreviousMissing:
      return u"Brak poprzedniego zasobu" + ItemSuffix(error) + u".";
    case TImageFault::AreaFull:
      return u"Brak miejsca w obszarze zasobów" + ItemSuffix(error) + u".";
    case TImageFault::EmptyItem:
      return u"Pusty zasób" + ItemSuffix(error) + u".";
  }
  // Reached only for a value outside the enumerators, which also gives an empty text.
  return {};
}

}  // namespace trivane

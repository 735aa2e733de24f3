// Packages whose text stands in every kind of story Word has: the main text,
// a footnote, an endnote, a text box (a drawing and its VML fallback copy),
// and the headers and footers of one section.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The content (paragraphs, tables) of each story; an empty one is left out.
struct Stories {
  std::string main;
  std::string footnote;
  std::string endnote;
  std::string textBox;  // written into both copies of the box
  std::string evenHeader;
  std::string header;
  std::string evenFooter;
  std::string footer;
  std::string firstHeader;
  std::string firstFooter;
};

// Writes the package: the main text, then a paragraph holding the note
// references and the text box.
void writeStoriesDocx(const std::filesystem::path& path, const Stories& stories);

}  // namespace testsupport

// The user's answers on the configuration panel of a batch.
#include "generator/detail/folders.h"
#include "generator/value_reader_activex.h"
#include "merger/xml_parser.h"

namespace generator {

namespace {
const char* const folderQuestionTitle = "Repertoire non existant";
}  // namespace

void ValueReaderActiveX::Check1_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        const bool checked = surface_.value(Element::Check1);
        at(2);
        surface_.setEnabled(Element::Text1, checked);
        saveRequested_ = checked;
        saveDirectory_ = checked ? "null" : "";
      },
      platform::composer("erreur dans check1_click : ", "\r\nà la ligne {L}"));
}

void ValueReaderActiveX::Check2_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        const bool checked = surface_.value(Element::Check2);
        at(2);
        if (checked) printerDialog_.ShowPrinter(/*printerDefault=*/true);
        at(3);
        printRequested_ = checked;
        xmlP().tobeP(checked);
      },
      platform::composer("erreur dans check2_click ", "\r\nà la ligne {L}"));
}

void ValueReaderActiveX::Command5_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        const std::string directory = surface_.text(Element::Text1);
        if (!saveRequested_ || directory.empty()) {
          executeRequested_ = true;
        } else {
          at(2);
          chooseSaveDirectory(directory, at);
        }
        at(5);
        quit.raise();
      },
      platform::composer("Erreur lors de l'exécution (", " à la ligne {L})"));
}

// The folder typed for the batch's documents: taken when it exists, created
// when the user agrees and its drive exists; otherwise the batch keeps
// waiting for another answer.
void ValueReaderActiveX::chooseSaveDirectory(const std::string& directory, platform::Step& at) {
  const std::string missing = "Le répertoire (" + directory + ") n'existe pas!\r\n";
  if (!folderExists(directory)) {
    at(3);
    if (!driveExists(driveName(directory))) {
      box_.show({missing + " et n'est pas valide ! ", platform::Buttons::OK, platform::Icon::Exclamation,
                 folderQuestionTitle});
      return;
    }
    platform::Message question{missing + "voulez vous le créer ? ", platform::Buttons::YesNo, platform::Icon::None,
                               folderQuestionTitle};
    if (box_.show(question) != platform::Answer::Yes) return;
    at(4);
    createFolder(directory);
  }
  saveDirectory_ = directory;
  saveToDirectory_ = true;
  executeRequested_ = true;
}

void ValueReaderActiveX::Command4_Click() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        bquit(true);
        at(2);
        quit.raise();
      },
      platform::composer("Erreur lors de l'annulation (", " à la ligne {L})"));
}

}  // namespace generator

#include "platform/gtk/spelling.h"

#include <enchant.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/languages.h"

namespace oak::gtk {

namespace {

// Every dictionary the spelling engine that WebKit uses can load, each once.
std::vector<std::string> installedDictionaries() {
  std::vector<std::string> tags;
  EnchantBroker* broker = enchant_broker_init();
  if (!broker) return tags;
  enchant_broker_list_dicts(
      broker,
      [](const char* tag, const char*, const char*, const char*, void* list) {
        auto* found = static_cast<std::vector<std::string>*>(list);
        if (std::find(found->begin(), found->end(), tag) == found->end()) found->push_back(tag);
      },
      &tags);
  enchant_broker_free(broker);
  return tags;
}

}  // namespace

void enableSpellChecking(WebKitWebContext* context) {
  std::vector<std::string> languages = spellingLanguages(userLanguages(), installedDictionaries());
  std::vector<const gchar*> names;
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, names.data());
}

}  // namespace oak::gtk

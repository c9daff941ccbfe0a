#include "documents/content_stamp.h"

#include <glib.h>

namespace oak {

std::string contentStamp(std::string_view bytes) {
  gchar* hash = g_compute_checksum_for_data(
      G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string stamp = std::to_string(bytes.size()) + ":" + hash;
  g_free(hash);
  return stamp;
}

}  // namespace oak

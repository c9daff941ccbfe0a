# What an installed Oakscribe consists of (sourced by the install and
# package checks): its files relative to the prefix, sorted.
app_id=com.oakscribe.Oakscribe
icon_sizes=(16 24 32 48 64 128 256 512)

installed_files() {
  {
    echo bin/oakscribe
    echo "share/applications/$app_id.desktop"
    echo share/doc/oakscribe/copyright
    for size in "${icon_sizes[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    echo "share/metainfo/$app_id.metainfo.xml"
  } | LC_ALL=C sort
}

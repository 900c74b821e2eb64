# Sourced by the Windows packaging: deploy_windows_program PROGRAM FOLDER puts
# the program into FOLDER, without its symbols, with the Qt plugins it loads
# (the Windows platform and the native style) and every DLL that these
# import and Windows does not have: Qt's and the MinGW runtime's, found by
# following the imports. Needs QT_WINDOWS (scripts/build-qt-windows.sh).
deploy_windows_program() {
  local program=$1 folder=$2
  local mingw=x86_64-w64-mingw32
  local runtime_dir
  runtime_dir=$(dirname "$($mingw-g++-posix -print-file-name=libstdc++-6.dll)")
  local sources=("$QT_WINDOWS/bin" "$runtime_dir" "/usr/$mingw/lib")
  mkdir -p "$folder/platforms" "$folder/styles"
  $mingw-strip -o "$folder/$(basename "$program")" "$program"
  $mingw-strip --strip-unneeded -o "$folder/platforms/qwindows.dll" \
    "$QT_WINDOWS/plugins/platforms/qwindows.dll"
  $mingw-strip --strip-unneeded -o "$folder/styles/qwindowsvistastyle.dll" \
    "$QT_WINDOWS/plugins/styles/qwindowsvistastyle.dll"
  _deploy_imports() {
    local file=$1 dll source
    for dll in $($mingw-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [ -e "$folder/$dll" ] && continue
      for source in "${sources[@]}"; do
        if [ -f "$source/$dll" ]; then
          $mingw-strip --strip-unneeded -o "$folder/$dll" "$source/$dll"
          _deploy_imports "$folder/$dll"
          break
        fi
      done
    done
  }
  local file
  for file in "$folder/$(basename "$program")" "$folder"/platforms/*.dll "$folder"/styles/*.dll; do
    _deploy_imports "$file"
  done
}

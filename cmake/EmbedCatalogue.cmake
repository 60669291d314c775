# cmake -DIN=<file.ts> -DOUT=<file.cpp> -P EmbedCatalogue.cmake
# Compiles a translation file into the core as the text of kEnglishCatalogue, which the core reads
# without Qt (src/text/translation.cpp).
file(READ "${IN}" content)
get_filename_component(name "${IN}" NAME)
file(WRITE "${OUT}.new"
  "// Generated from ${name} by cmake/EmbedCatalogue.cmake.\n"
  "namespace pallvane {\n"
  "extern const char kEnglishCatalogue[];\n"
  "const char kEnglishCatalogue[] = R\"pallvane_ts(${content})pallvane_ts\";\n"
  "}  // namespace pallvane\n")
file(RENAME "${OUT}.new" "${OUT}")

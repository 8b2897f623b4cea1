# Writes OUT, a header defining VAR_NAME as the bytes of IN (kept exactly, UTF-8).
# cmake -DIN=... -DOUT=... -DVAR=... -P embed_text.cmake
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
file(WRITE "${OUT}.tmp" "inline constexpr std::string_view ${VAR}{\"${escaped}\", sizeof(\"${escaped}\") - 1};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)

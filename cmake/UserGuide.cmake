# Makes the user guide: the README as one HTML page, with the pictures it
# shows copied beside it under the same relative paths.
#
#   cmake -DCMARK_GFM=... -DREADME=... -DOUTPUT=... -DTITLE=... -P UserGuide.cmake
foreach(variable CMARK_GFM README OUTPUT TITLE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "UserGuide.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${CMARK_GFM} --to html -e table -e autolink -e strikethrough ${README}
  OUTPUT_VARIABLE body
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark-gfm could not convert ${README}")
endif()

set(page [=[<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
body { font-family: sans-serif; line-height: 1.5; max-width: 52em; margin: 2em auto; padding: 0 1em; color: #222; }
code, pre { font-family: monospace; background: #f4f4f4; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
</style>
</head>
<body>
@body@</body>
</html>
]=])
string(CONFIGURE "${page}" page @ONLY)

# Written aside and renamed, so a failed run never leaves half a page.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.new "${page}")
file(RENAME ${OUTPUT}.new ${OUTPUT})

get_filename_component(source_folder ${README} DIRECTORY)
string(REGEX MATCHALL "<img src=\"[^\":]+\"" pictures "${body}")
foreach(picture ${pictures})
  string(REGEX REPLACE "^<img src=\"([^\"]+)\"$" "\\1" picture "${picture}")
  get_filename_component(picture_folder ${folder}/${picture} DIRECTORY)
  file(COPY ${source_folder}/${picture} DESTINATION ${picture_folder})
endforeach()

# Copies the shipped data folders that exist (FOLDERS, comma-separated, below SOURCE) into DEST, so that programs
# in the build tree find them where an installed program finds them: ../share/quil.
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
foreach(folder ${FOLDERS})
  if(EXISTS ${SOURCE}/${folder})
    file(COPY ${SOURCE}/${folder} DESTINATION ${DEST})
  endif()
endforeach()

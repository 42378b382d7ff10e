# Our own targets are built with these warnings; a warning in our code is a bug.
function(vyk_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VYK_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ takes every source after the first of a unity batch for a header,
      # and warns that a coroutine frame there holds a type of the source's
      # anonymous namespace: a false alarm once sources share a batch.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The Windows build's shader blobs: shaders/*.hlsl compiled to shader-model
# 4.0 bytecode at build time by quor-shader-compiler (tools/windows), a
# Windows program that tools/windows/compile-shaders.sh runs under Wine. The
# result is a generated header of byte arrays that ShaderBlobs_windows.cpp
# includes.
set(QUOR_D3D11_SHADER_KINDS ChromaticAberration Skybox PureTexture PureColor Text Chaperone)
set(shader_dir ${CMAKE_CURRENT_SOURCE_DIR}/shaders)
set(QUOR_D3D11_SHADER_INCLUDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(bytecode ${QUOR_D3D11_SHADER_INCLUDE_DIR}/QuorShaderBytecode.h)

add_executable(quor-shader-compiler ${PROJECT_SOURCE_DIR}/tools/windows/ShaderCompiler.cpp)
target_link_libraries(quor-shader-compiler PRIVATE quor_warnings d3dcompiler_47)

set(pairs)
set(hlsl ${shader_dir}/Common.hlsli)
foreach(kind IN LISTS QUOR_D3D11_SHADER_KINDS)
  list(APPEND pairs ${kind}=${shader_dir}/${kind}.hlsl)
  list(APPEND hlsl ${shader_dir}/${kind}.hlsl)
endforeach()
add_custom_command(OUTPUT ${bytecode}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUOR_D3D11_SHADER_INCLUDE_DIR}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/compile-shaders.sh ${CMAKE_BINARY_DIR}/wine-shaders
          $<TARGET_FILE:quor-shader-compiler> ${bytecode} ${pairs}
  DEPENDS quor-shader-compiler ${hlsl} ${PROJECT_SOURCE_DIR}/tools/windows/compile-shaders.sh
  COMMENT "Compiling the HLSL shaders to shader-model 4.0 bytecode under Wine"
  VERBATIM)
set(QUOR_D3D11_SHADER_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ShaderBlobs_windows.cpp ${bytecode})

/*
 * Answers interface requests for a query: the private identifier is tried first and adds no
 * reference, while a match on a public interface adds one.
 */
#include "Query.h"

namespace QuorD3D11 {

HRESULT Query::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (AnswerImplementation(riid, this, ppvObject) || AnswerAs<ID3D11Query>(riid, this, ppvObject) ||
      AnswerAs<ID3D11Asynchronous>(riid, this, ppvObject) || AnswerAs<ID3D11DeviceChild>(riid, this, ppvObject) ||
      AnswerAs<IUnknown>(riid, this, ppvObject)) {
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

}  // namespace QuorD3D11

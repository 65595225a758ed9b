// The interface's language: chosen once from the browser's language tag, and carried by one
// context to every view that shows a text in it.
import { createContext, useContext } from 'react';

export function languageFromTag(tag) {
  const lower = String(tag ?? '').toLowerCase();
  if (lower.startsWith('ko')) return 'ko';
  if (lower.startsWith('ja')) return 'ja';
  if (lower.startsWith('zh')) return 'zh';
  return 'en';
}

export const LanguageContext = createContext('ko');

export function useLanguage() {
  return useContext(LanguageContext);
}

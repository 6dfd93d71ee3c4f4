// The translation set-up, done once when this module is first imported (before the first render).
// One language, "en", which is also the fallback. Values are inserted unescaped because React
// escapes what it renders. The regional words come from `translationVariables`, which i18next
// reads at every lookup, so `applyRegional` changes them for the very next `t()`.

import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';

import { en } from './en';
import { translationVariables } from './regional';

void i18n.use(initReactI18next).init({
  resources: { en: { translation: en } },
  lng: 'en',
  fallbackLng: 'en',
  initAsync: false,
  returnNull: false,
  interpolation: {
    escapeValue: false,
    defaultVariables: translationVariables,
  },
});

export default i18n;

import './styles/index.css';
import './i18n/i18n';

import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { queryClient } from './bridge/queryClient';
import { AppRoot } from './frame/AppRoot';
import { PrintProvider } from './print/PrintProvider';

// The page is an application, not a document: no browser context menu anywhere.
document.addEventListener('contextmenu', (e) => e.preventDefault());

const root = document.getElementById('root');
if (!root) throw new Error('the page has no #root element');

createRoot(root).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <PrintProvider>
        <AppRoot />
      </PrintProvider>
    </QueryClientProvider>
  </StrictMode>,
);

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../design/styles.css';
import { App } from './App';

const root = document.getElementById('root');
if (!root) throw new Error('Missing #root');

// FIXME: wrap in TokensProvider once the design tokens land.
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

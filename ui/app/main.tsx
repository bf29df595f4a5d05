import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../design/styles.css';
import { tokens } from '../design/tokens';
import { TokensProvider } from '../design/TokensProvider';
import { App } from '../foundation/boot/App';
import { loadRoutes } from './loadRoutes';
import { markStartup } from '../foundation/boot/startupMarks';
import { removeFrameCopyWithFirstContent } from '../foundation/boot/frameCopy';

markStartup('script');

const root = document.getElementById('root');
if (!root) throw new Error('Missing #root');
// The copy of the last frame painted by index.html stays until the root shows something.
removeFrameCopyWithFirstContent(root);

createRoot(root).render(
  <StrictMode>
    <TokensProvider tokens={tokens}>
      <App routes={loadRoutes} />
    </TokensProvider>
  </StrictMode>,
);

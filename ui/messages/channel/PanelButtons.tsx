import { FileText, Info, Star } from 'lucide-react';
import type { SidePanel } from './panelList';
import { panelTitles } from './panelList';

const icons = { highlights: Star, files: FileText, details: Info } as const;

/** The header's three panel toggles, each pressed while its panel is open. */
export function PanelButtons(props: {
  open: SidePanel | null;
  onToggle: (panel: SidePanel) => void;
}) {
  return (
    <div className="flex items-center gap-1">
      {(['highlights', 'files', 'details'] as const).map((panel) => {
        const Icon = icons[panel];
        const pressed = props.open === panel;
        return (
          <button
            key={panel}
            type="button"
            aria-label={panelTitles[panel]}
            title={panelTitles[panel]}
            aria-pressed={pressed}
            onClick={() => props.onToggle(panel)}
            className={`rounded-lg p-2 focus-visible:outline-2 ${
              pressed ? 'bg-neutral-900 text-white' : 'text-neutral-700 hover:bg-neutral-100'
            }`}
          >
            <Icon size={18} />
          </button>
        );
      })}
    </div>
  );
}

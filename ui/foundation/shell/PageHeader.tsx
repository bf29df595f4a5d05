import type { ReactNode } from 'react';

/** The bar every page inside a space starts with: bold title, optional subtitle and action. */
export function PageHeader(props: { title: string; subtitle?: string; action?: ReactNode }) {
  return (
    <div className="flex min-h-14 items-center gap-3 border-b border-neutral-200 px-5 py-3">
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-base font-bold">{props.title}</h1>
        {props.subtitle && <p className="truncate text-sm text-neutral-600">{props.subtitle}</p>}
      </div>
      {props.action}
    </div>
  );
}

/** Build-time settings of the deployment this UI was built for (deploy/<name>.json). */
export interface Deployment {
  deployment: string;
  backendUrl: string;
  publishableKey: string;
  authProviders: string[];
  imageTransform: boolean;
  secure: boolean;
  backendDomain: string;
  storageDomain: string;
  gifDomain: string;
  webDomain: string;
}

declare const __BANTERLY_DEPLOYMENT__: Deployment;

/** The deployment's settings, fixed when the UI was built. */
export const deployment: Deployment = __BANTERLY_DEPLOYMENT__;
